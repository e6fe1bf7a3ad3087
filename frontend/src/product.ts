/** The product name as shown in the interface; never translated. */
export const PRODUCT_NAME = 'Veskor';
