// Values of this build that the interface shows or checks against.

/** The product name as shown in the interface; never translated. */
export const PRODUCT_NAME = 'Veskor';

/** The version answered where the host cannot tell it (browser mode, failed lookup). */
export const FALLBACK_APP_VERSION = '1.0.10';

/** The maker's web host. */
export const MAKER_WEB_HOST = 'veskor.app';

/** Hosts an update download may point at: the web host, its www host and the downloads host. */
export const UPDATE_DOWNLOAD_HOSTS: readonly string[] = [MAKER_WEB_HOST, `www.${MAKER_WEB_HOST}`, `download.${MAKER_WEB_HOST}`];

/** The maker's download page, offered whenever an update address is not trusted. */
export const DOWNLOAD_PAGE_URL = `https://${MAKER_WEB_HOST}/#download`;

/** Where "Contact Support" writes to. */
export const SUPPORT_MAIL_URL = `mailto:support@${MAKER_WEB_HOST}`;

/** The maker's privacy policy page, in English whatever the interface language. */
export const PRIVACY_POLICY_URL = `https://${MAKER_WEB_HOST}/privacy`;
