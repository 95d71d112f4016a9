# The two commands a newcomer needs:
#   make run [ARGS='...']   build and start xmas93 in a window
#   make test               build with sanitizers and run every test
# Both install the Debian packages they need first (apt-get as root, sudo otherwise).
# Besides: make web (the page), make install / uninstall, make deb (a Debian package).

BUILD      ?= build
TEST_BUILD ?= build-test
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
ARGS       ?=

PACKAGES := cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev \
            libgtest-dev libgmock-dev libbenchmark-dev console-setup-linux
TEST_PACKAGES := clang xvfb xauth xdotool libopenmpt-dev openmpt123 libxmp-dev ffmpeg ri-li-data \
                 tecnoballz-data freedroid-data circuslinux-data madbomber-data \
                 ironseed-data black-box bomberclone-data bugsquish gemdropx rafkill-data tuxmath-data \
                 desktop-file-utils lintian dpkg-dev file
# What make deb needs besides the build: dpkg-shlibdeps finds the package's dependencies, and
# cpack finds the programs with file.
DEB_PACKAGES := dpkg-dev file

.PHONY: run test build program deps test-deps fuzz tsan oracle bench clean install uninstall deb

deps:
	@scripts/install-packages $(PACKAGES)

test-deps:
	@scripts/install-packages $(PACKAGES) $(TEST_PACKAGES)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Everything of the release build: the program, the data set, the tools, the benchmarks and
# the ThreadSanitizer programs (make test and make bench need them, make run does not).
build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

program: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target xmas93 modrender dataset

# Closing the window ends xmas93 with 255, a viewer's normal way out: make stays quiet about
# it and reports every other failure. No --dir: the show finds the build's data set beside the
# program and only reads it, its temporary files going to a scratch directory of the run's own.
run: program
	@$(BUILD)/xmas93 $(ARGS); code=$$?; [ $$code -eq 0 ] || [ $$code -eq 255 ] || exit $$code

$(TEST_BUILD)/build.ninja:
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DXMAS93_SANITIZE=ON \
	  -DXMAS93_BENCH=OFF

test: test-deps $(TEST_BUILD)/build.ninja
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600
	@$(MAKE) --no-print-directory fuzz
	@$(MAKE) --no-print-directory tsan
	@$(MAKE) --no-print-directory oracle
	@$(MAKE) --no-print-directory web-test

# Short libFuzzer runs (clang): no crash, no hang.
$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DXMAS93_FUZZ=ON -DXMAS93_TESTS=OFF -DXMAS93_BENCH=OFF

fuzz: test-deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@scripts/run-fuzzers $(FUZZ_BUILD)

# The kit's thread test under ThreadSanitizer, which cannot share the sanitizer build above.
tsan: build
	cd $(BUILD) && ctest --output-on-failure -R ThreadSanitizer

# The comparisons with libopenmpt, in the optimised build (too slow to render under the sanitizers).
oracle: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L oracle

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) build-wn  # build-wn: the page's native tree of old

# make install [PREFIX=/usr/local] [DESTDIR=stage]: the programs (xmas93 and modrender,
# stripped), the data set, the man pages, the desktop entry and the icon, through cmake
# --install, which lists what it put in place in $(BUILD)/install_manifest.txt.
# make uninstall removes exactly that (DESTDIR is in the manifest's paths).
PREFIX ?= /usr/local
INSTALL_TARGETS := xmas93 modrender dataset manpage icon changelog
install: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(INSTALL_TARGETS)
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

uninstall:
	cmake -DMANIFEST=$(abspath $(BUILD))/install_manifest.txt -P packaging/uninstall.cmake

# make deb: $(BUILD)/xmas93_VERSION_ARCH.deb, for /usr (sudo apt install ./build/xmas93_*.deb).
deb: deps $(BUILD)/build.ninja
	@scripts/install-packages $(DEB_PACKAGES)
	cmake --build $(BUILD) -j $(JOBS) --target $(INSTALL_TARGETS)
	cd $(BUILD) && cpack -G DEB
	@echo "The package: $$(ls $(BUILD)/xmas93_*.deb)"

# ---- The web page: make web -> $(WEB_BUILD)/xmas93.html, one self-contained file ----------
# The same CMake description, configured with emcmake. Its native tools (fontconv, makedata and
# the data set they make) are the native build's, $(BUILD), as is the program its tests
# compare with.
WEB_BUILD  ?= build-web
WEB_PACKAGES := emscripten node-acorn nodejs chromium firefox-esr
# Debian's emscripten finds its optimizer's acorn only among Debian's node modules.
WEB_NODE_PATH := /usr/share/nodejs
.PHONY: web web-deps web-test

# npm is Debian's own package unless the installed Node.js brings one (NodeSource's does, and
# conflicts with Debian's).
web-deps:
	@scripts/install-packages $(PACKAGES) $(WEB_PACKAGES)
	@command -v npm >/dev/null || scripts/install-packages npm

# A page build configured from web/ (as it once was) is made again from the top.
web: web-deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target xmas93 dataset
	@grep -qx 'CMAKE_HOME_DIRECTORY:INTERNAL=$(CURDIR)' $(WEB_BUILD)/CMakeCache.txt 2>/dev/null || rm -rf $(WEB_BUILD)
	@[ -f $(WEB_BUILD)/build.ninja ] || NODE_PATH=$(WEB_NODE_PATH) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release -DXMAS93_NATIVE_BUILD=$(abspath $(BUILD))
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The page: $(WEB_BUILD)/xmas93.html"

# The page's browser tests: puppeteer-core (from npm, pinned by the lock file) driving the
# system's Chromium headless, then Firefox ESR (through WebDriver BiDi).
WEB_TEST_ENV = XMAS93_PAGE=$(abspath $(WEB_BUILD))/xmas93.html XMAS93_NATIVE_BUILD=$(abspath $(BUILD))
# checked.test.js runs on the checked page (Asyncify's assertions), in Chromium only: what it
# checks is the module's, whichever browser runs it. trap.test.js uses the checked page's trap
# fixture in both: how a trap reaches the page is the browser's.
web-test: web
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WEB_BUILD) -j $(JOBS) --target checked_page
	cd tests/frontends/web && npm ci --no-audit --no-fund
	cd tests/frontends/web && $(WEB_TEST_ENV) node --test --test-concurrency=1 page.test.js console.test.js checked.test.js trap.test.js
	cd tests/frontends/web && $(WEB_TEST_ENV) XMAS93_BROWSER=firefox node --test --test-concurrency=1 page.test.js console.test.js trap.test.js
