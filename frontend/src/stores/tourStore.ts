// The guided tour's state: whether it runs, the current step and whether a
// demo action is playing. Every step entry installs that step's demo world.
import { create } from 'zustand';
import { nextChapterIndex, nextStepIndex, previousStepIndex, TOUR_STEPS } from '../tour/tourSteps';
import {
  enterTourStep,
  enterTourWorld,
  leaveTourWorld,
  markTourDone,
  runDemoAnonymization,
  runDemoDetection,
} from '../tour/tourWorld';

interface TourState {
  running: boolean;
  index: number;
  busy: boolean;
  start: () => void;
  next: () => void;
  back: () => void;
  skipChapter: () => void;
  runAction: () => void;
  finish: () => void;
}

export const useTourStore = create<TourState>()((set, get) => {
  // Raised by every start, so an action of an earlier tour cannot move the current one.
  let session = 0;
  const goTo = (index: number) => {
    set({ index });
    enterTourStep(TOUR_STEPS[index]);
  };

  return {
    running: false,
    index: 0,
    busy: false,
    start: () => {
      if (get().running) return;
      session += 1;
      set({ running: true, index: 0, busy: false });
      enterTourWorld();
      enterTourStep(TOUR_STEPS[0]);
    },
    next: () => {
      if (!get().running) return;
      const next = nextStepIndex(get().index);
      if (next === null) get().finish();
      else goTo(next);
    },
    back: () => {
      if (!get().running) return;
      const previous = previousStepIndex(get().index);
      if (previous !== null) goTo(previous);
    },
    skipChapter: () => {
      if (!get().running) return;
      const next = nextChapterIndex(get().index);
      if (next === null) get().finish();
      else goTo(next);
    },
    runAction: () => {
      const { running, busy, index } = get();
      if (!running || busy) return;
      const action = TOUR_STEPS[index].action === 'runDetection' ? runDemoDetection : runDemoAnonymization;
      const mine = session;
      set({ busy: true });
      void action().finally(() => {
        if (mine !== session) return;
        set({ busy: false });
        if (get().running) get().next();
      });
    },
    finish: () => {
      if (!get().running) return;
      set({ running: false, busy: false });
      leaveTourWorld();
      markTourDone();
    },
  };
});
