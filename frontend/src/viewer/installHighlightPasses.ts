// Imported once by the entry module: the highlight passes follow the detection store for the page's life.
import { subscribeHighlightPasses } from './highlightPasses';

subscribeHighlightPasses();
