// The sample letters of the guided tour, one per interface language, with the
// findings the detector makes in them and an assistant's reply. Every person,
// firm, address and number is invented; the IBANs carry valid check digits.
import type { DetectionStatus } from '../api/records';

export interface DemoFixtureRow {
  /** Text that occurs in the letter. */
  surface: string;
  /** Which occurrence of the surface, counted from 0. */
  occurrence?: number;
  type: string;
  confidence: number;
  status?: DetectionStatus;
  source?: 'pattern' | 'ner' | 'slm';
  cluster?: string;
}

export interface DemoLetter {
  language: 'de' | 'en';
  filename: string;
  text: string;
  fixture: readonly DemoFixtureRow[];
  /** The assistant's reply as written with the real values; the demo swaps in the placeholders. */
  replyWithRealValues: string;
  /** The values of the reply that the demo's mapping replaces (client, account, case). */
  replyValues: readonly string[];
}

const GERMAN_TEXT = `Brandt & Weiler Rechtsanwälte
Lindenallee 14, 80331 München

Frau
Johanna Ebersbach
Kastanienweg 7
90402 Nürnberg

München, 12. März 2025

Unser Zeichen: BW-2025-0417

Sehr geehrte Frau Ebersbach,

in der Sache Ebersbach ./. Norvatek Logistik GmbH dürfen wir Ihnen
mitteilen, dass die Gegenseite den vereinbarten Vergleichsbetrag von
4.850,00 EUR auf unser Anderkonto überwiesen hat:

IBAN DE27 7002 0270 0015 6832 94

Wir leiten den Betrag nach Abzug unserer Gebühren an Sie weiter. Die
Abrechnung erhalten Sie gesondert.

Für die Vollmacht zur Auszahlung haben wir Ihr Geburtsdatum
04.09.1981 vermerkt. Bitte prüfen Sie die Angabe.

Bei Fragen erreichen Sie mich unter m.weiler@brandt-weiler.example
oder telefonisch unter +49 89 4521 7730.

Mit freundlichen Grüßen

Dr. Martin Weiler
Rechtsanwalt
`;

const ENGLISH_TEXT = `Hartley & Quinn Solicitors
22 Fenwick Row, Bristol BS1 4QT

Ms
Eleanor Pryce
9 Larchmont Close
BA2 6LW Bath

Bristol, 12 March 2025

Our reference: HQ-2025-0417

Dear Ms Pryce,

In the matter of Pryce v Norvatek Logistics Ltd, we are pleased to
confirm that the other side has paid the agreed settlement sum of
GBP 4,850.00 into our client account:

IBAN GB82 HQBK 4005 1528 3746 19

We will pass the sum on to you after deducting our fees. You will
receive our statement separately.

For the payment authority we have noted your date of birth as
4 September 1981. Please check that it is correct.

If you have any questions, you can reach me at o.quinn@hartley-quinn.example
or by telephone on +44 117 496 0732.

Yours sincerely

Dr Oliver Quinn
Solicitor
`;

export const GERMAN_LETTER: DemoLetter = {
  language: 'de',
  filename: 'Anschreiben-Beispiel.docx',
  text: GERMAN_TEXT,
  fixture: [
    { surface: 'Brandt & Weiler Rechtsanwälte', type: 'ORGANIZATION', confidence: 0.88, status: 'rejected', source: 'ner' },
    { surface: 'Lindenallee 14, 80331 München', type: 'ADDRESS', confidence: 0.94 },
    { surface: 'Johanna Ebersbach', type: 'PERSON', confidence: 0.97, status: 'confirmed', source: 'ner', cluster: 'client' },
    { surface: 'Kastanienweg 7', type: 'ADDRESS', confidence: 0.95 },
    { surface: '90402 Nürnberg', type: 'ADDRESS', confidence: 0.91 },
    { surface: 'München', occurrence: 1, type: 'LOCATION', confidence: 0.34, source: 'ner' },
    { surface: '12. März 2025', type: 'DATE', confidence: 0.18 },
    { surface: 'BW-2025-0417', type: 'CASE_NUMBER', confidence: 0.98 },
    { surface: 'Ebersbach', occurrence: 1, type: 'PERSON', confidence: 0.93, status: 'confirmed', source: 'ner', cluster: 'client' },
    { surface: 'Ebersbach', occurrence: 2, type: 'PERSON', confidence: 0.9, status: 'confirmed', source: 'ner', cluster: 'client' },
    { surface: 'Norvatek Logistik GmbH', type: 'ORGANIZATION', confidence: 0.92, source: 'ner' },
    { surface: '4.850,00 EUR', type: 'MONETARY_VALUE', confidence: 0.72 },
    { surface: 'DE27 7002 0270 0015 6832 94', type: 'IBAN', confidence: 0.99 },
    { surface: 'm.weiler@brandt-weiler.example', type: 'EMAIL', confidence: 0.99 },
    { surface: '+49 89 4521 7730', type: 'PHONE', confidence: 0.96 },
    { surface: '04.09.1981', type: 'DATE', confidence: 0.89, source: 'slm' },
    { surface: 'Dr. Martin Weiler', type: 'PERSON', confidence: 0.95, source: 'ner' },
  ],
  replyWithRealValues: `Guten Tag Johanna Ebersbach,

der Vergleichsbetrag ist auf dem Konto DE27 7002 0270 0015 6832 94 eingegangen und wird nach Abzug der Gebühren an Sie ausgezahlt.

Wenn Sie Fragen zum Verfahren BW-2025-0417 haben, beantworte ich sie gern.

Mit freundlichen Grüßen`,
  replyValues: ['Johanna Ebersbach', 'DE27 7002 0270 0015 6832 94', 'BW-2025-0417'],
};

export const ENGLISH_LETTER: DemoLetter = {
  language: 'en',
  filename: 'Sample-letter.docx',
  text: ENGLISH_TEXT,
  fixture: [
    { surface: 'Hartley & Quinn Solicitors', type: 'ORGANIZATION', confidence: 0.88, status: 'rejected', source: 'ner' },
    { surface: '22 Fenwick Row, Bristol BS1 4QT', type: 'ADDRESS', confidence: 0.94 },
    { surface: 'Eleanor Pryce', type: 'PERSON', confidence: 0.97, status: 'confirmed', source: 'ner', cluster: 'client' },
    { surface: '9 Larchmont Close', type: 'ADDRESS', confidence: 0.95 },
    { surface: 'BA2 6LW Bath', type: 'ADDRESS', confidence: 0.91 },
    { surface: 'Bristol', occurrence: 1, type: 'LOCATION', confidence: 0.34, source: 'ner' },
    { surface: '12 March 2025', type: 'DATE', confidence: 0.18 },
    { surface: 'HQ-2025-0417', type: 'CASE_NUMBER', confidence: 0.98 },
    { surface: 'Pryce', occurrence: 1, type: 'PERSON', confidence: 0.93, status: 'confirmed', source: 'ner', cluster: 'client' },
    { surface: 'Pryce', occurrence: 2, type: 'PERSON', confidence: 0.9, status: 'confirmed', source: 'ner', cluster: 'client' },
    { surface: 'Norvatek Logistics Ltd', type: 'ORGANIZATION', confidence: 0.92, source: 'ner' },
    { surface: 'GBP 4,850.00', type: 'MONETARY_VALUE', confidence: 0.72 },
    { surface: 'GB82 HQBK 4005 1528 3746 19', type: 'IBAN', confidence: 0.99 },
    { surface: 'o.quinn@hartley-quinn.example', type: 'EMAIL', confidence: 0.99 },
    { surface: '+44 117 496 0732', type: 'PHONE', confidence: 0.96 },
    { surface: '4 September 1981', type: 'DATE', confidence: 0.89, source: 'slm' },
    { surface: 'Dr Oliver Quinn', type: 'PERSON', confidence: 0.95, source: 'ner' },
  ],
  replyWithRealValues: `Dear Eleanor Pryce,

The settlement sum has been credited to the account GB82 HQBK 4005 1528 3746 19 and will be paid out to you after our fees.

If you have any questions about the matter HQ-2025-0417, I will gladly answer them.

Kind regards`,
  replyValues: ['Eleanor Pryce', 'GB82 HQBK 4005 1528 3746 19', 'HQ-2025-0417'],
};
