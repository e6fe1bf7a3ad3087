import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Tabs, TabsContent, TabsList, TabsTrigger } from './tabs';

describe('tab panels', () => {
  it('are no tab stop of their own, while their controls stay reachable', () => {
    render(
      <Tabs defaultValue="one">
        <TabsList>
          <TabsTrigger value="one">One</TabsTrigger>
          <TabsTrigger value="two">Two</TabsTrigger>
        </TabsList>
        <TabsContent value="one">
          <button type="button">Inside</button>
        </TabsContent>
      </Tabs>,
    );
    expect([screen.getByRole('tabpanel').tabIndex, screen.getByRole('button', { name: 'Inside' }).tabIndex]).toEqual([-1, 0]);
  });
});
