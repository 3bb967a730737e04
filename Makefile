# Builds tessark-uci through CMake, for engine testing frameworks (OpenBench runs
# "make EXE=NAME" in the source folder and then "NAME bench"). Everything else is built
# with CMake directly (see docs/development.md).
#
#   make [EXE=tessark-uci] [CXX=g++] [BUILD=build-make]
#
# CXX, when given on the command line or in the environment, is the compiler CMake uses.
EXE ?= tessark-uci
BUILD ?= build-make
JOBS ?= 4

CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Release -DTESSARK_TESTS=OFF -DTESSARK_BENCH=OFF
ifneq ($(origin CXX),default)
CMAKE_FLAGS += -DCMAKE_CXX_COMPILER=$(CXX)
endif

.PHONY: all clean
all:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target tessark-uci -j $(JOBS)
	cp $(BUILD)/tessark-uci$(if $(filter Windows_NT,$(OS)),.exe,) $(EXE)

clean:
	rm -rf $(BUILD)
