// What changed in each version, newest first, in both interface languages.
// The table carries its own texts; they are not translation resources.

export interface ReleaseNote {
  version: string;
  /** Release date, year-month-day; shown only when present. */
  date?: string;
  en: string[];
  de: string[];
}

export const RELEASE_NOTES: readonly ReleaseNote[] = [
  {
    version: '1.0.10',
    date: '2026-09-04',
    en: [
      'Detection profiles bundle types, sensitivity, language, depth and rules.',
      'Four presets set up legal, medical, HR and financial work in one step.',
      'Custom rules can be imported from and exported to CSV files.',
      'The review toolbar shows which profile or preset is in force.',
      'Settings are saved one at a time and confirmed right away.',
      'Several small fixes to the review panel.',
    ],
    de: [
      'Erkennungsprofile bündeln Typen, Empfindlichkeit, Sprache, Tiefe und Regeln.',
      'Vier Vorlagen richten Recht, Medizin, Personal und Finanzen in einem Schritt ein.',
      'Eigene Regeln lassen sich aus CSV-Dateien importieren und dorthin exportieren.',
      'Die Prüfleiste zeigt, welches Profil oder welche Vorlage gilt.',
      'Einstellungen werden einzeln gespeichert und sofort bestätigt.',
      'Mehrere kleine Korrekturen im Prüfbereich.',
    ],
  },
  {
    version: '1.0.9',
    date: '2026-08-23',
    en: [
      'The processing log records every anonymization without document content.',
      'The log can be exported and its integrity checked.',
      'Mapping exports are written readable only by you.',
      'A certificate confirms the destruction of a mapping.',
      'Faster opening of large documents.',
      'Clearer error messages when a file cannot be read.',
    ],
    de: [
      'Das Verarbeitungsprotokoll hält jede Anonymisierung ohne Dokumentinhalt fest.',
      'Das Protokoll lässt sich exportieren und auf Unversehrtheit prüfen.',
      'Zuordnungsexporte sind nur für Sie lesbar.',
      'Ein Zertifikat bestätigt die Vernichtung einer Zuordnung.',
      'Große Dokumente öffnen schneller.',
      'Verständlichere Fehlermeldungen, wenn eine Datei nicht lesbar ist.',
    ],
  },
  {
    version: '1.0.8',
    date: '2026-08-19',
    en: [
      'Batch processing anonymizes many documents in one go.',
      'Projects share one mapping across their documents.',
      'Placeholder labels can be renamed per project.',
      'Search within a document highlights every hit.',
      'The anonymized result can be copied or exported as a file.',
      'Fixes for documents with unusual line breaks.',
    ],
    de: [
      'Die Stapelverarbeitung anonymisiert viele Dokumente auf einmal.',
      'Projekte teilen eine Zuordnung über ihre Dokumente.',
      'Platzhalterbezeichnungen lassen sich je Projekt umbenennen.',
      'Die Suche im Dokument hebt jeden Treffer hervor.',
      'Das anonymisierte Ergebnis lässt sich kopieren oder als Datei exportieren.',
      'Korrekturen für Dokumente mit ungewöhnlichen Zeilenumbrüchen.',
    ],
  },
  {
    version: '1.0.7',
    date: '2026-08-16',
    en: [
      'De-anonymization restores the original values in an LLM answer.',
      'Confirmed values are applied to every occurrence in the document.',
      'Clusters group findings of the same value.',
      'A residual-risk note points to values that may remain.',
      'Manual marking of text the detection missed.',
      'A guided tour introduces the main steps.',
      'Improved keyboard navigation.',
    ],
    de: [
      'Die De-Anonymisierung setzt die Originalwerte in eine LLM-Antwort wieder ein.',
      'Bestätigte Werte gelten für jedes Vorkommen im Dokument.',
      'Cluster fassen Funde desselben Werts zusammen.',
      'Ein Restrisiko-Hinweis nennt Werte, die übrig bleiben könnten.',
      'Manuelles Markieren von Text, den die Erkennung übersehen hat.',
      'Eine Einführung stellt die wichtigsten Schritte vor.',
      'Bessere Bedienung mit der Tastatur.',
    ],
  },
  {
    version: '1.0.6',
    date: '2026-08-13',
    en: ['Fixed a start-up delay on some systems.', 'Fixed the theme not following the system setting.'],
    de: ['Eine Startverzögerung auf manchen Systemen behoben.', 'Das Farbschema folgt wieder der Systemeinstellung.'],
  },
  {
    version: '1.0.5',
    date: '2026-08-10',
    en: [
      'Key backup and restore for the encryption key.',
      'A guided flow moves your data to a new machine.',
      'Optional crash reports, off by default.',
      'Courts and public authorities can be treated as personal data.',
      'A fast detection depth for quick passes.',
      'Detection language can be set to German, English or both.',
      'Smaller fixes and translation updates.',
    ],
    de: [
      'Sicherung und Wiederherstellung des Schlüssels.',
      'Ein geführter Ablauf zieht Ihre Daten auf einen neuen Rechner um.',
      'Optionale Absturzberichte, standardmäßig aus.',
      'Gerichte und Behörden lassen sich als personenbezogene Daten behandeln.',
      'Eine schnelle Erkennungstiefe für kurze Durchgänge.',
      'Die Erkennungssprache ist Deutsch, Englisch oder beides.',
      'Kleinere Korrekturen und Übersetzungen.',
    ],
  },
  {
    version: '1.0.4',
    date: '2026-07-18',
    en: [
      'Text recognition for scanned PDF files.',
      'Support for e-mail and RTF files.',
      'A sensitivity slider in the review toolbar.',
      'Bulk confirmation of high-confidence findings.',
      'Warnings when detection ran with reduced accuracy.',
      'Dark mode.',
      'Several stability fixes.',
    ],
    de: [
      'Texterkennung für gescannte PDF-Dateien.',
      'Unterstützung für E-Mail- und RTF-Dateien.',
      'Ein Empfindlichkeitsregler in der Prüfleiste.',
      'Sammelbestätigung sicherer Funde.',
      'Warnungen, wenn die Erkennung mit verringerter Genauigkeit lief.',
      'Dunkles Farbschema.',
      'Mehrere Stabilitätskorrekturen.',
    ],
  },
  {
    version: '1.0.3',
    date: '2026-07-14',
    en: ['Fixed large Word files failing to open.', 'Fixed a wrong count in the review panel.'],
    de: ['Große Word-Dateien öffnen wieder.', 'Eine falsche Anzahl im Prüfbereich korrigiert.'],
  },
  {
    version: '1.0.2',
    date: '2026-07-12',
    en: [
      'Custom never-flag and always-flag rules.',
      'Choice of the default PII types.',
      'Faster detection runs.',
      'German interface.',
      'Smaller fixes.',
    ],
    de: [
      'Eigene Regeln: nie markieren und immer markieren.',
      'Auswahl der standardmäßig erkannten Typen.',
      'Schnellere Erkennungsläufe.',
      'Deutsche Oberfläche.',
      'Kleinere Korrekturen.',
    ],
  },
  {
    version: '1.0.1',
    date: '2026-07-10',
    en: ['Fixed the installer on some distributions.', 'Fixed the window size on first start.'],
    de: ['Die Installation auf manchen Distributionen korrigiert.', 'Die Fenstergröße beim ersten Start korrigiert.'],
  },
  {
    version: '1.0.0',
    date: '2026-07-08',
    en: ['First release.', 'Anonymize documents on your own machine before using them with LLMs.'],
    de: ['Erste Version.', 'Dokumente auf dem eigenen Rechner anonymisieren, bevor sie mit LLMs genutzt werden.'],
  },
];
