// An on/off switch: a button with the switch role that shows its state as a
// sliding knob. The label is tied to it through `id`.
import { cn } from '../../lib/cn';

export interface SwitchProps {
  id?: string;
  checked: boolean;
  disabled?: boolean;
  onCheckedChange: (checked: boolean) => void;
}

export function Switch({ id, checked, disabled, onCheckedChange }: SwitchProps) {
  return (
    <button
      id={id}
      type="button"
      role="switch"
      aria-checked={checked}
      disabled={disabled}
      onClick={() => onCheckedChange(!checked)}
      className={cn('relative h-5 w-9 shrink-0 rounded-full transition-colors disabled:opacity-50', checked ? 'bg-primary' : 'bg-input')}
    >
      <span className={cn('absolute top-0.5 left-0.5 size-4 rounded-full bg-background transition-transform', checked && 'translate-x-4')} />
    </button>
  );
}
