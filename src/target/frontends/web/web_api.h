// The web front end's entry points, exported from the wasm to the page's script. Each run
// builds a fresh machine; the page makes a fresh module instance for each run of the show, so
// nothing of one run (the show's own state included) reaches the next.
#pragma once

namespace target {

// Runs the show itself; defined by the program (src/web_main.cpp), as main() is natively.
void WebShow();

}  // namespace target
