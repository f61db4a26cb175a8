#!/usr/bin/env bash
# A hosted program writing SIZE MiB (default 1024) of random bytes through a
# session in tmux: the time it takes, dizerod's peak memory, and that the
# hot key still opens the window afterwards.
#
#   bench/session_output_stress.sh [BUILD_DIR] [SIZE_MIB]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
size=${2:-1024}
socket=dizerod-stress-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT
start=$(date +%s.%N)
tmux -L "$socket" new-session -d -s stress -x 80 -y 24 \
  "env PS1='dz\$ ' $build/bin/dizerod -- sh -c \"head -c ${size}M /dev/urandom; printf '\\\\030\\\\033\\\\\\\\\\\\033c'; echo OUTPUT-DONE; exec bash --norc --noprofile\""
sleep 1
pid=$(tmux -L "$socket" list-panes -t stress -F '#{pane_pid}')
peak=0
until tmux -L "$socket" capture-pane -p -t stress | grep -q 'OUTPUT-DONE'; do
  rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  [ "${rss:-0}" -gt "$peak" ] && peak=$rss
  sleep 1
done
end=$(date +%s.%N)
peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
tmux -L "$socket" send-keys -t stress 'printf' S-F1
sleep 1
if tmux -L "$socket" capture-pane -p -t stress | grep -q 'Corvane help system'; then window=opened; else window="did not open"; fi
tmux -L "$socket" send-keys -t stress Escape
echo "$size MiB of random output in $(echo "$end - $start" | bc) s; dizerod's peak resident memory $((peak / 1024)) MiB; the window $window"
