// The web page's program: the show on the web front end (the page calls the run it wants).
#include "control/entry.h"
#include "target/frontends/web/web_api.h"

void target::WebShow() { ProgramEntry(); }
