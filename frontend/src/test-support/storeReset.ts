// Puts every store back to the state a fresh page starts with.

interface Store {
  getInitialState: () => unknown;
  setState: (state: unknown, replace: true) => void;
}

const isStore = (value: unknown): value is Store =>
  typeof value === 'function' && 'getInitialState' in value && 'setState' in value;

const stores = Object.values(import.meta.glob<Record<string, unknown>>(['../stores/*.ts', '!../stores/*.test.ts'], { eager: true }))
  .flatMap((module) => Object.values(module))
  .filter(isStore);

export function resetStores(): void {
  for (const store of stores) store.setState(store.getInitialState(), true);
}
