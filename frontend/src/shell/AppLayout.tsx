import type { ReactNode } from 'react';
import { Header } from './Header';

/** The page frame: the header on top, the content filling the rest without scrolling itself. */
export function AppLayout({ children }: { children: ReactNode }) {
  return (
    <div className="flex h-screen flex-col bg-background text-foreground">
      <Header />
      <main className="flex min-h-0 flex-1 flex-col overflow-hidden">{children}</main>
    </div>
  );
}
