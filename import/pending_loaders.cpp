// Text formats whose readers are not in this build yet: their points cannot be loaded.
#include "import/textloaders.h"

int LoadJCAMPPoints(FID&, std::FILE*, float*, int64_t) { return -4; }
int LoadASCIIPoints(FID&, std::FILE*, float*, int64_t) { return -4; }
