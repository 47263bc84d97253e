# The two commands of the README: `make run` and `make test`. Both install what is missing first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build
ASAN := build/asan

.PHONY: all setup ui build build-program build-asan run install test test-cpp test-ui test-e2e bench fuzz clean format figures demo icons commands

all: build

setup:
	@scripts/setup.sh

ui: setup
	@cd ui && npx vite build --logLevel warn

$(BUILD)/build.ninja:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOD_TESTS=OFF -DOD_UI_DIST=$(CURDIR)/ui/dist >/dev/null

$(ASAN)/build.ninja:
	@cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOD_SANITIZE=ON -DOD_UI_DIST=$(CURDIR)/ui/dist >/dev/null

build: ui $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS) --target all benches

# The program and its package without the benchmarks: what the tests run.
build-program: ui $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: ui $(ASAN)/build.ninja
	@cmake --build $(ASAN) -j $(JOBS)

run: build
	@$(BUILD)/orvalde

# Installs the build for this user like a desktop program (menu entry, icons, file types); the same
# script as in the release package. Remove it again with `scripts/install.sh --uninstall`.
install: build
	@$(BUILD)/package/install.sh

# The page's icons, drawn from the program's one icon (the build makes the desktop's sizes itself).
icons:
	@rsvg-convert -w 256 -h 256 packaging/orvalde.svg -o ui/public/icon.png
	@rsvg-convert -w 32 -h 32 packaging/orvalde.svg | convert png:- ui/public/favicon.ico

# The browser demo: the same interface as static files; without the back end it shows the generated administration.
demo: ui
	@rm -rf $(BUILD)/demo && mkdir -p $(BUILD) && cp -r ui/dist $(BUILD)/demo
	@echo "Demo in $(BUILD)/demo: python3 -m http.server -d $(BUILD)/demo 8000, then open http://localhost:8000"

# Every runner writes its counts to build/results; the summary sums them.
test: build-program build-asan
	@rm -rf build/results && mkdir -p build/results
	@status=0; \
	scripts/check-style.sh || status=1; \
	scripts/test-cpp.sh || status=1; \
	(cd ui && npx vitest run --reporter=default --reporter=junit --outputFile.junit=../build/results/vitest.xml) || status=1; \
	(cd ui && OD_BINARY=$(CURDIR)/$(BUILD)/orvalde npx vitest run -c vitest.e2e.config.ts --reporter=default --reporter=junit --outputFile.junit=../build/results/e2e.xml) || status=1; \
	node scripts/test-summary.mjs build/results || status=1; \
	exit $$status

# The manual's figures, photographed anew from the running program; `make build` then embeds them.
figures: build
	@cd ui && OD_WRITE_FIGURES=1 OD_BINARY=$(CURDIR)/$(BUILD)/orvalde npx vitest run -c vitest.e2e.config.ts e2e/manual_figures.test.ts

# The interface's copy of the command table, written anew from the back end's table.
commands: build-asan
	@OD_WRITE_COMMANDS=1 $(ASAN)/tests/shell_tests --gtest_filter='CommandContract.TheInterfaceHasTheTableAsItIs' >/dev/null
	@echo "Written: ui/src/platform/commandTable.ts"

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done
	@echo "== startup"; node bench/startup.mjs
	@echo "== file list"; node bench/file_list.mjs
	@echo "== search"; node bench/search.mjs
	@echo "== thumbnails"; node bench/thumbnails.mjs
	@echo "== thumbnails beside vipsthumbnail and pdftoppm"; node bench/thumbnail_peers.mjs
	@echo "== preview"; node bench/preview.mjs
	@echo "== PDF invoice's first page beside pdftoppm"; node bench/pdf_first_page.mjs
	@echo "== fields"; node bench/fields.mjs
	@echo "== field reading"; cd ui && npx vitest bench --run src/documents/recognition/extract.bench.ts

fuzz: setup
	@cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOD_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DOD_UI_DIST=$(CURDIR)/ui/dist >/dev/null
	@cmake --build build/fuzz -j $(JOBS)

# Formats every C++ and interface file in place.
format: setup
	@git ls-files -z '*.cpp' '*.hpp' '*.h' '*.cpp.in' '*.hpp.in' | xargs -0 clang-format -i
	@cd ui && npx prettier --write --log-level warn .

clean:
	rm -rf build ui/dist
