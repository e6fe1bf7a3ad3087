// Entry module. The theme step must stay the first import: it puts the dark
// class on <html> before any other module of the page runs or renders, and the
// page's security policy admits no inline script that could do it earlier.
import './theme/preRenderTheme';
import './i18n/i18n';
import './index.css';
import './viewer/installHighlightPasses';
import { boot } from './startup/boot';

boot();
