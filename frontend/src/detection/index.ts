export * from './piiTypes';
export * from './visibility';
export * from './segments';
export * from './placeholders';
