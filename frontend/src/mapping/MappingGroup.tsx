import { ChevronDown, ChevronRight } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { piiColorClasses } from '../detection/piiTypes';
import { cn } from '../lib/cn';
import type { Reanonymize } from './labelChange';
import type { MappingGroupData } from './mappingGroups';
import { MappingRow } from './MappingRow';

export interface MappingGroupProps {
  group: MappingGroupData;
  projectId: string;
  onReanonymize: Reanonymize;
  supersededByPlaceholder: ReadonlyMap<string, string[]>;
}

const NONE: readonly string[] = [];

/** The placeholders of one type, open at first. */
export function MappingGroup({ group, projectId, onReanonymize, supersededByPlaceholder }: MappingGroupProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(true);
  return (
    <section className="mb-2">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
        className="flex w-full items-center gap-1 rounded px-1 py-1 text-xs font-semibold hover:bg-accent"
      >
        {open ? <ChevronDown aria-hidden="true" className="size-3.5" /> : <ChevronRight aria-hidden="true" className="size-3.5" />}
        <span className={cn(piiColorClasses(group.type).text)}>{t(`piiTypes.${group.type}`, { defaultValue: group.type })}</span>
        <span className="font-normal text-muted-foreground">({group.entries.length})</span>
      </button>
      {open && (
        <div className="pl-4">
          {group.entries.map((entry) => (
            <MappingRow
              key={entry.placeholder}
              entry={entry}
              projectId={projectId}
              onReanonymize={onReanonymize}
              superseded={supersededByPlaceholder.get(entry.placeholder) ?? NONE}
            />
          ))}
        </div>
      )}
    </section>
  );
}
