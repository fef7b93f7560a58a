// mkdb <file>: creates the starter contact database (normally Callmere.mdb).
#include "platform/core/sysutils.h"
#include "tools/mkdb/starterdb.h"

#include <cstdio>

// Exits with 2 for a wrong number of arguments, 1 when the database could not be created, and 0
// once it is in place.
int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: mkdb <database file>\n");
    return 2;
  }
  const AnsiString file = FromHostPath(argv[1]);
  AnsiString error;
  if (!CreateStarterDatabase(file, error)) {
    fprintf(stderr, "mkdb: %s\n", argv[1]);
    fprintf(stderr, "mkdb: %s\n", HostPath(error).c_str());
    return 1;
  }
  return 0;
}
