/** The product's logo: a page whose values were replaced. */
export function Logo({ className }: { className?: string }) {
  return (
    <svg viewBox="0 0 32 32" aria-hidden="true" focusable="false" className={className}>
      <rect x="0" y="0" width="32" height="32" rx="7" fill="#4f46e5" />
      <rect x="8" y="5" width="16" height="22" rx="2.5" fill="#ffffff" />
      <g fill="#c7d2fe" opacity="0.6">
        <rect x="11" y="9" width="10" height="2" rx="1" />
        <rect x="11" y="13.5" width="3.5" height="2" rx="1" />
        <rect x="11" y="18" width="7.5" height="2" rx="1" />
        <rect x="11" y="22.5" width="2.5" height="2" rx="1" />
      </g>
      <rect x="15.5" y="13" width="5" height="3" rx="1" fill="#10b981" />
      <rect x="14.5" y="22" width="5.5" height="3" rx="1" fill="#10b981" />
    </svg>
  );
}
