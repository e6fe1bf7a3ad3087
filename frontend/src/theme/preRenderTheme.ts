// Side-effect module imported first by the entry: the dark theme is in place
// before any application code runs or renders.
import { applyStoredThemeBeforeRender } from './themePreference';

applyStoredThemeBeforeRender();
