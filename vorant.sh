#!/usr/bin/env bash
# One entry point for setting up, running, testing and benchmarking Vorant Trade System.
#   ./vorant.sh demo    install what is missing, build, start the dealer simulator and the terminal
#   ./vorant.sh test    install what is missing, build with sanitizers, run the whole test suite
#   ./vorant.sh bench   install what is missing, build optimised, run the benchmarks
#   ./vorant.sh shots [LANGUAGE...]
#                       install what is missing, build, photograph every window in each language
#                       (Simplified, Traditional, English) into build/shots/<language>/
#   ./vorant.sh package install what is missing, build optimised, make and check build/release/vorant_*.deb
#   ./vorant.sh fuzz [SECONDS] [TARGET...]
#                       build the libFuzzer targets with clang and run each (default 60 s)
#   ./vorant.sh soak [OPTIONS]   build optimised and run vorant-soak against a fresh dealer
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

install_deps() { bash "$ROOT/scripts/install-deps.sh"; }

configure_and_build() {  # <build dir> <cmake options...>
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

cmd=${1:-}
case "$cmd" in
  test)
    install_deps
    configure_and_build "$ROOT/build/test" -DCMAKE_BUILD_TYPE=Debug -DVORANT_SANITIZE=ON \
      -DVORANT_WERROR=ON -DVORANT_BUILD_TESTS=ON -DVORANT_BUILD_BENCH=ON
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$ROOT/build/test" --output-on-failure -j "$JOBS"
    ;;
  bench)
    install_deps
    configure_and_build "$ROOT/build/bench" -DCMAKE_BUILD_TYPE=Release -DVORANT_BUILD_TESTS=OFF \
      -DVORANT_BUILD_BENCH=ON
    for b in "$ROOT"/build/bench/bin/bench_*; do
      [[ -x "$b" ]] || continue
      echo "== $(basename "$b")"
      "$b" --benchmark_counters_tabular=true
    done
    ;;
  demo)
    install_deps
    configure_and_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DVORANT_BUILD_TESTS=OFF \
      -DVORANT_WEBENGINE=ON
    exec bash "$ROOT/scripts/demo.sh" "$ROOT/build/release/bin"
    ;;
  shots)
    install_deps
    configure_and_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DVORANT_BUILD_TESTS=OFF \
      -DVORANT_WEBENGINE=ON
    exec bash "$ROOT/scripts/shots.sh" "$ROOT/build/release/bin" "$ROOT/build/shots" "${@:2}"
    ;;
  package)
    install_deps
    configure_and_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DVORANT_BUILD_TESTS=OFF \
      -DVORANT_WEBENGINE=ON
    exec bash "$ROOT/scripts/package.sh" "$ROOT/build/release"
    ;;
  fuzz)
    install_deps
    cmake -S "$ROOT" -B "$ROOT/build/fuzz" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORANT_BUILD_FUZZ=ON -DVORANT_BUILD_TESTS=OFF -DVORANT_SANITIZE=ON >/dev/null
    targets=$(ninja -C "$ROOT/build/fuzz" -t targets all | sed -n 's/^\(fuzz_[a-z_]*\): .*/\1/p' | grep -v _autogen | sort -u)
    # shellcheck disable=SC2086
    cmake --build "$ROOT/build/fuzz" -j "$JOBS" --target $targets
    exec bash "$ROOT/scripts/fuzz.sh" "$ROOT/build/fuzz/bin" "${@:2}"
    ;;
  soak)
    install_deps
    cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORANT_BUILD_TESTS=OFF >/dev/null
    cmake --build "$ROOT/build/release" -j "$JOBS" --target vorant-soak vorant-dealer
    exec "$ROOT/build/release/bin/vorant-soak" "${@:2}"
    ;;
  *)
    echo "usage: $0 demo|test|bench|shots|package|fuzz|soak" >&2
    exit 2
    ;;
esac
