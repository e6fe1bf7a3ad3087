// Prints the sample letter's three states per language as JSON, for
// scripts/tour_illustrations.sh (run with jiti, which loads TypeScript).
import { demoForLanguage } from '../src/tour/demoWorld';
import { illustrationTexts } from '../src/tour/illustrationTexts';

const texts = { de: illustrationTexts(demoForLanguage('de')), en: illustrationTexts(demoForLanguage('en')) };
process.stdout.write(JSON.stringify(texts));
