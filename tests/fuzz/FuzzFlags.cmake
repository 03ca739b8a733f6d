# Compiler flags of a fuzz tree (TESSALY_FUZZ=ON): every library is built with coverage for
# libFuzzer and with AddressSanitizer + UBSan, so a fault anywhere under a target is found. Needs
# clang with its libFuzzer runtime (Debian: clang, libclang-rt-dev); without them the tree builds
# no target and says why.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer,address,undefined")
set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer,address,undefined")
check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]] TESSALY_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(TESSALY_HAVE_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
else()
  message(WARNING "TESSALY_FUZZ: ${CMAKE_CXX_COMPILER_ID} cannot build libFuzzer targets; none are built")
endif()
enable_testing()
