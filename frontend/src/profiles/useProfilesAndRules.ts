// The saved profiles and the rules, loaded together on mount and again
// whenever rules or profiles change; not while the guided tour runs, which
// asks the backend nothing (they load when it ends).
import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../api/backendApi';
import { RULES_UPDATED_EVENT } from '../lib/rulesEvents';
import { useTourStore } from '../stores/tourStore';
import { readProfiles, readRules, type Profile, type RuleState } from './profileRecords';

export interface ProfilesAndRules {
  profiles: Profile[];
  rules: RuleState[];
}

/** Both lists; a failed load keeps what was there (at first: nothing). */
export function useProfilesAndRules(): ProfilesAndRules & { reload: () => Promise<void> } {
  const [lists, setLists] = useState<ProfilesAndRules>({ profiles: [], rules: [] });
  const mounted = useRef(true);
  const tourRunning = useTourStore((state) => state.running);

  const reload = useCallback(async () => {
    try {
      const [profileAnswer, ruleAnswer] = await Promise.all([api.profiles.list(), api.rules.list()]);
      if (!mounted.current) return;
      setLists({ profiles: readProfiles(profileAnswer?.profiles), rules: readRules(ruleAnswer?.rules) });
    } catch {
      // Keep the lists that were there.
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    if (tourRunning) return;
    void reload();
    const onUpdated = () => void reload();
    window.addEventListener(RULES_UPDATED_EVENT, onUpdated);
    return () => {
      mounted.current = false;
      window.removeEventListener(RULES_UPDATED_EVENT, onUpdated);
    };
  }, [reload, tourRunning]);

  return { ...lists, reload };
}
