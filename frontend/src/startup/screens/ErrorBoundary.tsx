import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { pageCrashCapture } from '../pageCrashCapture';
import { Button } from '../../components/ui/button';
import { FailureNotice } from './FailureNotice';
import { StartupFrame } from './StartupFrame';
import { StartupSupportLinks } from './StartupSupportLinks';

interface ErrorBoundaryProps {
  children: ReactNode;
  /** Where caught errors go; the page's crash capture unless a test passes its own. */
  onError?: (error: unknown) => void;
}

/** Catches render errors anywhere below and shows the error screen until the page reloads. */
export class ErrorBoundary extends Component<ErrorBoundaryProps, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  componentDidCatch(error: unknown, _info: ErrorInfo): void {
    (this.props.onError ?? pageCrashCapture.capture)(error);
  }

  render(): ReactNode {
    return this.state.failed ? <ErrorScreen /> : this.props.children;
  }
}

function ErrorScreen() {
  const { t } = useTranslation();
  return (
    <StartupFrame showProductName={false}>
      <FailureNotice title={t('errorBoundary.title')} hint={t('errorBoundary.hint')}>
        <Button onClick={() => window.location.reload()}>{t('errorBoundary.reload')}</Button>
        <StartupSupportLinks />
      </FailureNotice>
    </StartupFrame>
  );
}
