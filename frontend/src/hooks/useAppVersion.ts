import { useEffect, useState } from 'react';
import { getAppVersion } from '../platform/updates';

/** The application version, "" until it is known. */
export function useAppVersion(): string {
  const [version, setVersion] = useState('');
  useEffect(() => {
    let mounted = true;
    void getAppVersion().then((known) => {
      if (mounted) setVersion(known);
    });
    return () => {
      mounted = false;
    };
  }, []);
  return version;
}
