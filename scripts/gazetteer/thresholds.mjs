// Counts that make a given name frequent enough to be listed on the word of
// one source, shared by the gazetteer generators.
export const GIVEN_NAME_MIN_BIRTHS = 50;  // SSA births 1880-2024, summed over both sexes
export const COLOGNE_FREQUENT = 3;        // Cologne registrations in one year 2010-2016
