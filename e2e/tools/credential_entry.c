/* Writes or clears the credential-store entry of the integration setting
 * (service "veskor-native", account "integration-settings-v1") in the
 * session's secret service, as the integration commands would.
 * Usage: e2e_credential_entry store TEXT | clear */
#include <libsecret/secret.h>
#include <stdio.h>
#include <string.h>

static const SecretSchema schema = {
    "org.freedesktop.Secret.Generic",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {NULL, 0}},
};

int main(int argc, char** argv) {
  GError* error = NULL;
  if (argc == 3 && strcmp(argv[1], "store") == 0) {
    secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, "Veskor integration settings", argv[2], NULL,
                               &error, "service", "veskor-native", "account", "integration-settings-v1", NULL);
  } else if (argc == 2 && strcmp(argv[1], "clear") == 0) {
    secret_password_clear_sync(&schema, NULL, &error, "service", "veskor-native", "account",
                               "integration-settings-v1", NULL);
  } else {
    fprintf(stderr, "usage: %s store TEXT | clear\n", argv[0]);
    return 2;
  }
  if (error) {
    fprintf(stderr, "%s\n", error->message);
    g_error_free(error);
    return 1;
  }
  return 0;
}
