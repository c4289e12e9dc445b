# Shared by scripts/run and scripts/test: building, and starting the services
# (a JACK server and an X display) that the program and its tests need.
# Everything started here is stopped by vux_stop_services.

VUX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
VUX_BUILD_DIR="${VUX_BUILD_DIR:-$VUX_ROOT/build}"
VUX_CMAKE_ARGS=()
VUX_STARTED_PIDS=()

# Chooses the build: "plain" (build/), "sanitize" (build-sanitize/: clang with
# AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz targets) or "tsan" (build-tsan/:
# clang with ThreadSanitizer). Each instrumented build has its own folder, so switching
# between them never rebuilds the others. The sanitizers' run-time options and the
# suppressions of reports that are not ours (scripts/sanitizers/) are exported here.
vux_use_build() {
  # Line tables are all a sanitizer's report needs, and much cheaper than full debug information.
  local instrumented=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVUX_BUILD_BENCH=OFF
                      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
                      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG")
  local supp="$VUX_ROOT/scripts/sanitizers"
  case "$1" in
    plain)
      VUX_CMAKE_ARGS=()
      ;;
    sanitize)
      VUX_BUILD_DIR="$VUX_ROOT/build-sanitize"
      VUX_CMAKE_ARGS=("${instrumented[@]}" -DVUX_SANITIZE=address,undefined -DVUX_BUILD_FUZZ=ON)
      export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1:suppressions=$supp/asan.supp"
      export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
      export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
      ;;
    tsan)
      VUX_BUILD_DIR="$VUX_ROOT/build-tsan"
      VUX_CMAKE_ARGS=("${instrumented[@]}" -DVUX_SANITIZE=thread)
      export TSAN_OPTIONS="second_deadlock_stack=1:history_size=4:suppressions=$supp/tsan.supp"
      ;;
    *)
      echo "unknown build: $1" >&2
      return 1
      ;;
  esac
}

vux_build() {
  local jobs
  # VUX_JOBS shares the machine when several builds run at once.
  jobs="${VUX_JOBS:-$(nproc)}"
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
  # Several checkouts share one cache.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$VUX_ROOT}" CCACHE_NOHASHDIR=1
  cmake -S "$VUX_ROOT" -B "$VUX_BUILD_DIR" -G Ninja "${VUX_CMAKE_ARGS[@]}" >/dev/null
  cmake --build "$VUX_BUILD_DIR" --parallel "$jobs" "$@"
}

# Seconds since the epoch, for the timings the scripts print.
vux_now() {
  date +%s
}

vux_elapsed() {
  local seconds=$(( $(vux_now) - $1 ))
  printf '%dm %02ds' $((seconds / 60)) $((seconds % 60))
}

vux_jack_running() {
  command -v jack_lsp >/dev/null 2>&1 && timeout 5 jack_lsp >/dev/null 2>&1
}

vux_has_sound_card() {
  [ -d /dev/snd ] && [ -r /proc/asound/cards ] && ! grep -q "no soundcards" /proc/asound/cards
}

# The JACK server is shared by every run of scripts/test and scripts/run on the machine:
# each run holds a shared lock on the users file while it needs the server, and whichever
# run leaves last stops it, so a run that ends never cuts off another that still plays.
# Joining and leaving take turns under the gate lock. JACK_DEFAULT_SERVER names another server.
VUX_JACK_LOCKS="${TMPDIR:-/tmp}/vux-jackd-$(id -u)-${JACK_DEFAULT_SERVER:-default}"
VUX_JACK_USERS_FD=""

# Starts the JACK dummy backend: 48 kHz, 256 frames, no real-time scheduling. Clients get
# 10 s to answer instead of 0.5 s, so a busy machine running tests in parallel never has
# them thrown out. A measuring run sets VUX_JACK_SCHEDULING (the server's scheduling options
# in place of --no-realtime, "-R -P 70" say), VUX_JACK_CPUS (the CPUs the server runs on, as
# taskset -c takes them), VUX_JACK_LOG (where the server writes) and VUX_JACK_PERIOD (frames
# per period in place of 256).
vux_start_jack_dummy() {
  export JACK_NO_AUDIO_RESERVATION=1
  local gate
  exec {gate}>>"$VUX_JACK_LOCKS.gate"
  flock -x "$gate"
  exec {VUX_JACK_USERS_FD}>>"$VUX_JACK_LOCKS.users"
  flock -s "$VUX_JACK_USERS_FD"

  if ! vux_jack_running; then
    # With no JACK server running at all, whatever JACK left in shared memory belongs to
    # servers that were killed: their places in JACK's table of servers are never freed.
    if ! pgrep -x jackd >/dev/null 2>&1; then
      rm -rf /dev/shm/jack-* /dev/shm/jack_* 2>/dev/null || true
    fi
    # The server must not hold the locks itself, or it would count as a user forever.
    local scheduling pinned=() log="${VUX_JACK_LOG:-${TMPDIR:-/tmp}/vux-jackd.log}"
    read -r -a scheduling <<<"${VUX_JACK_SCHEDULING:---no-realtime}"
    [ -n "${VUX_JACK_CPUS:-}" ] && pinned=(taskset -c "$VUX_JACK_CPUS")
    "${pinned[@]}" jackd -n "${JACK_DEFAULT_SERVER:-default}" "${scheduling[@]}" -t 10000 -d dummy -r 48000 -p "${VUX_JACK_PERIOD:-256}" -C 2 -P 2 \
      >"$log" 2>&1 {gate}>&- {VUX_JACK_USERS_FD}>&- &
    echo "$!" >"$VUX_JACK_LOCKS.pid"
    local started=""
    for _ in $(seq 1 50); do
      if vux_jack_running; then
        started=1
        break
      fi
      sleep 0.2
    done
    if [ -z "$started" ]; then
      exec {gate}>&-
      echo "jackd did not start; see $log" >&2
      return 1
    fi
  fi
  exec {gate}>&-
}

# The CPUs this process may run on other than the given ones (as taskset -c takes both), so
# that a measured program can have CPUs of its own and everything else runs beside it.
vux_cpus_other_than() {
  python3 -c '
import os, sys
mine = set()
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    mine.update(range(int(a), int(b or a) + 1))
print(",".join(map(str, sorted(set(os.sched_getaffinity(0)) - mine))))' "$1"
}

# Leaves the shared JACK server, stopping it when no other run uses it any more.
vux_leave_jack() {
  [ -n "$VUX_JACK_USERS_FD" ] || return 0
  local gate users pid
  exec {gate}>>"$VUX_JACK_LOCKS.gate"
  flock -x "$gate"
  exec {VUX_JACK_USERS_FD}>&-
  VUX_JACK_USERS_FD=""
  exec {users}>>"$VUX_JACK_LOCKS.users"
  if flock -n -x "$users"; then
    pid="$(cat "$VUX_JACK_LOCKS.pid" 2>/dev/null || true)"
    if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = jackd ]; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do
        [ -e "/proc/$pid" ] || break
        sleep 0.1
      done
    fi
    rm -f "$VUX_JACK_LOCKS.pid"
  fi
  exec {users}>&- {gate}>&-
}

# Starts Xvfb on a free display unless a display is already there.
vux_start_xvfb() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n=99
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do
    n=$((n + 1))
  done
  Xvfb ":${n}" -screen 0 1600x1000x24 -nolisten tcp >"${TMPDIR:-/tmp}/vux-xvfb.log" 2>&1 &
  VUX_STARTED_PIDS+=("$!")
  export DISPLAY=":${n}"
  for _ in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb did not start; see ${TMPDIR:-/tmp}/vux-xvfb.log" >&2
  return 1
}

vux_stop_services() {
  local pid
  for pid in "${VUX_STARTED_PIDS[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  VUX_STARTED_PIDS=()
  vux_leave_jack
}
