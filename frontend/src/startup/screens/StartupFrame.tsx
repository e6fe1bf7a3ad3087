import type { ReactNode } from 'react';
import { PRODUCT_NAME } from '../../product';

interface StartupFrameProps {
  /** The product name line on top; the error screen goes without it. */
  showProductName?: boolean;
  children: ReactNode;
}

/** The full-window, centred column shared by the start-up and failure screens. */
export function StartupFrame({ showProductName = true, children }: StartupFrameProps) {
  return (
    <div className="flex min-h-screen w-full flex-col items-center justify-center gap-6 bg-background p-6 text-center text-foreground">
      {showProductName && <h1 className="text-3xl font-bold tracking-tight">{PRODUCT_NAME}</h1>}
      {children}
    </div>
  );
}
