# The two commands of the project: `make run` and `make test`. Both first install the
# Debian packages that are missing (as root), or print the apt-get line they need.

PACKAGES := cmake make g++ pkg-config libgtest-dev libbenchmark-dev libssl-dev \
            qt6-base-dev libgl-dev libx11-dev libxtst-dev libpng-dev \
            mingw-w64 wine wine64 xvfb xauth xdotool xclip x11-utils imagemagick \
            fonts-wqy-microhei clang libclang-rt-14-dev locales valgrind \
            nsis zip unzip dpkg-dev lintian appstream desktop-file-utils \
            qt6-wayland weston emscripten nodejs chromium \
            dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 orca
# npm comes with a node from elsewhere; Debian's node needs Debian's npm beside it.
PACKAGES += $(if $(shell command -v npm 2>/dev/null),,npm)
# Wine's own fonts (it draws its close box in Marlett), and the OCR that reads the
# windows' words back in the end-to-end tests.
PACKAGES += fonts-wine tesseract-ocr tesseract-ocr-chi-sim
# Pinyin input methods that the end-to-end tests type names through, and ibus's library
# for Python, which tells the tests where ibus has its focus.
PACKAGES += fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6 ibus ibus-libpinyin \
            gir1.2-ibus-1.0 python3-gi
# The release: the page's precompressed files (brotli), the hardening check of the Linux
# program (devscripts), its software-centre metadata composed (appstream-compose).
PACKAGES += brotli devscripts appstream-compose
# Firefox ESR, the page's second browser as Orca reads it.
PACKAGES += firefox-esr
# Warnings are errors in CI.
WERROR ?= $(if $(CI),ON,OFF)
NAME ?= abc

WEB_PORT ?= 8936

.PHONY: all deps linux windows asan web web-build test dist dist-test fuzz bench run clean

all: linux

deps:
	@./tools/ensure-packages.sh $(PACKAGES)

linux: deps
	cmake --preset linux -DYAOHENG_WERROR=$(WERROR)
	cmake --build --preset linux

windows: deps
	cmake --preset windows -DYAOHENG_WERROR=$(WERROR)
	cmake --build --preset windows

# Unit tests under AddressSanitizer and UBSan, and the fuzz targets (clang).
asan: deps
	cmake --preset linux-asan -DYAOHENG_WERROR=$(WERROR) -DYAOHENG_FUZZ_SECONDS=30 -DYAOHENG_FUZZ_SEED=1
	cmake --build --preset linux-asan

# The page's MD5 library and the browser tests' driver, from the committed lock.
node_modules/.package-lock.json: package.json package-lock.json | deps
	npm ci --no-audit --no-fund

# The web program (WebAssembly, Debian's emscripten) and its tests.
web-build: deps node_modules/.package-lock.json
	cmake --preset web -DYAOHENG_WERROR=$(WERROR)
	cmake --build --preset web

# Builds the page and serves it on 127.0.0.1 (WEB_PORT; 0 takes any free port).
web: web-build
	node tools/serve-web.js build/web/src/platform/web/site $(WEB_PORT)

# Every tree built and tested, the release made and tested last, even after a failure;
# then one summary of every suite and every failed test. The Windows build comes first:
# the end-to-end tests of the Linux tree drive its .exe.
test: deps
	@./tools/run-suites.sh "$(MAKE)"

# The release in dist/: the Windows zip and installer, the Debian package, the page as a
# static site, SHA256SUMS.
dist: deps node_modules/.package-lock.json
	DIST_CONFIGURE_ARGS=-DYAOHENG_WERROR=$(WERROR) ./tools/make-dist.sh dist

# Each artefact installed, run and removed, and the release made a second time to
# compare. The run player comes from the Linux tree.
dist-test: dist linux
	DIST_CONFIGURE_ARGS=-DYAOHENG_WERROR=$(WERROR) ./tests/release/run.sh

# The fuzz targets for longer than the tests give them (FUZZ_SECONDS each).
FUZZ_SECONDS ?= 600
fuzz: deps
	cmake --preset linux-asan -DYAOHENG_FUZZ_SECONDS=$(FUZZ_SECONDS) -DYAOHENG_FUZZ_SEED=0
	cmake --build --preset linux-asan
	ctest --preset linux-asan -R '^fuzz_'

# Performance figures of both programs from release builds, printed as one table
# (docs/PERFORMANCE.md keeps the latest). Not part of make test.
bench: deps web-build
	@./bench/run.sh
	@node bench/web_bench.js build/web/src/platform/web/site /usr/bin/chromium $${BENCH_REPETITIONS:-7}

# With a display: open the window. Without one: play one run for NAME on a private X
# server and write build/screenshots/run.png.
run: linux
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  ./build/linux/src/platform/qt/yaoheng; \
	else \
	  ./tools/headless-run.sh ./build/linux/src/platform/qt/yaoheng "$(NAME)"; \
	fi

clean:
	rm -rf build/linux build/windows build/linux-asan build/linux-release build/windows-release \
	  build/web-release build/dist-test dist build/web
