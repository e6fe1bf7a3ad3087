/** A centred row of small dots; the current one in the primary colour. */
export function StepDots({ count, current }: { count: number; current: number }) {
  return (
    <div className="flex justify-center gap-1.5" aria-hidden="true">
      {Array.from({ length: count }, (_, index) => (
        <span key={index} className={`size-1.5 rounded-full ${index === current ? 'bg-primary' : 'bg-muted-foreground/30'}`} />
      ))}
    </div>
  );
}
