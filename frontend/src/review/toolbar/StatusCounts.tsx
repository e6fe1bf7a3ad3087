import { CircleCheck, CircleSlash, Clock } from 'lucide-react';
import type { Detection } from '../../api/records';
import { MESSAGE_TEXT } from '../../lib/messageColours';

export interface ReviewCounts {
  pending: number;
  confirmed: number;
  rejected: number;
}

export function countByStatus(detections: readonly Detection[]): ReviewCounts {
  const counts: ReviewCounts = { pending: 0, confirmed: 0, rejected: 0 };
  for (const detection of detections) {
    if (detection.status in counts) counts[detection.status] += 1;
  }
  return counts;
}

const SHOWN = [
  { status: 'confirmed', Icon: CircleCheck, className: MESSAGE_TEXT.success },
  { status: 'pending', Icon: Clock, className: MESSAGE_TEXT.warning },
  { status: 'rejected', Icon: CircleSlash, className: 'text-muted-foreground' },
] as const;

/** The confirmed, pending and rejected counts, each only when above 0; nothing without detections. */
export function StatusCounts({ detections }: { detections: readonly Detection[] }) {
  if (detections.length === 0) return null;
  const counts = countByStatus(detections);
  return (
    <span className="inline-flex items-center gap-3 text-xs group-data-[fit~=tight]/toolbar:gap-1.5" data-testid="status-counts">
      {SHOWN.filter(({ status }) => counts[status] > 0).map(({ status, Icon, className }) => (
        <span key={status} className={`inline-flex items-center gap-1 tabular-nums group-data-[fit~=tight]/toolbar:gap-0.5 ${className}`} data-status={status}>
          <Icon aria-hidden="true" className="size-3.5" />
          {counts[status]}
        </span>
      ))}
    </span>
  );
}
