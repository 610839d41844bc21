#!/usr/bin/env bash
# Two alerts in one poll of the feed, and Quorview ended between them: by
# SIGTERM as soon as the first alert is in alerts.txt (closing time), and by
# SIGKILL at several points (right after the fill, once the first alert is
# marked done). Started again in the same folder, it alerts, archives and
# mails each quake once over both runs.
# Usage: alert_restart_xvfb.sh XVFB_RUN QUORVIEW DATA_DIR EVENT_SERVICE
set -euo pipefail
xvfb_run=$1 quorview=$(realpath "$2") data=$(realpath "$3") service=$(realpath "$4")
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config"

# An M6.8 near Tokyo and an M6.7 near Valparaiso, ten minutes ago.
now=$(date -u +%FT%T.000Z)
{
  echo "time,latitude,longitude,depth,mag,magType,nst,gap,dmin,rms,net,id,updated,place,type"
  echo "$(date -u -d '-11 min' +%FT%T.000Z),35.40,140.20,30,6.8,mww,,,,,us,us7000tok1,$now,\"40 km E of Tokyo, Japan\",earthquake"
  echo "$(date -u -d '-10 min' +%FT%T.000Z),-33.20,-71.80,25,6.7,mww,,,,,us,us7000val1,$now,\"20 km W of Valparaiso, Chile\",earthquake"
} > "$work/new.csv"

# The feed, and an SMTP server that keeps every message; both end by themselves.
timeout 600 python3 "$service" --port 0 "$work/new.csv" > "$work/feed-port.txt" 2>/dev/null &
pids+=($!)
cat > "$work/smtp.py" <<'PY'
import email, email.policy, socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
s.settimeout(1)
print("PORT", s.getsockname()[1], flush=True)
deadline = time.time() + 600
while time.time() < deadline:
    try:
        c, _ = s.accept()
    except socket.timeout:
        continue
    c.settimeout(10)
    f = c.makefile("rwb")
    def say(text):
        f.write(text.encode() + b"\r\n")
        f.flush()
    try:
        say("220 sink")
        while True:
            line = f.readline()
            if not line:
                break
            cmd = line.strip().upper()
            if cmd == b"DATA":
                say("354 go on")
                body = b""
                while True:
                    part = f.readline()
                    if not part or part.rstrip(b"\r\n") == b".":
                        break
                    body += part
                # The Subject as a mail program reads it: an accented place comes encoded.
                message = email.message_from_bytes(body, policy=email.policy.default)
                with open(sys.argv[1], "a", encoding="utf-8") as out:
                    out.write("Subject: %s\n" % message["subject"])
                say("250 queued")
            elif cmd == b"QUIT":
                say("221 bye")
                break
            else:
                say("250 ok")
    except OSError:
        pass
    c.close()
PY
timeout 600 python3 "$work/smtp.py" "$work/mail.txt" > "$work/smtp-port.txt" &
pids+=($!)
for _ in $(seq 100); do
  grep -q '^PORT' "$work/feed-port.txt" 2>/dev/null && grep -q '^PORT' "$work/smtp-port.txt" 2>/dev/null && break
  sleep 0.1
done
feed_port=$(awk '/^PORT/ {print $2}' "$work/feed-port.txt")
smtp_port=$(awk '/^PORT/ {print $2}' "$work/smtp-port.txt")
[ -n "$feed_port" ] && [ -n "$smtp_port" ] || { echo "the local servers did not start"; exit 1; }

# One run: Quorview started, the signal sent once the file holds the pattern
# (or, with no signal, left until alerts.txt has the wanted number of lines).
cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
quorview=$1 signal=$2 file=$3 pattern=$4 lines=$5
"$quorview" 2>/dev/null &
pid=$!
for _ in $(seq 900); do
  kill -0 "$pid" 2>/dev/null || break
  if [ "$signal" = none ]; then
    [ "$(cat alerts.txt 2>/dev/null | wc -l)" -ge "$lines" ] && break
  elif grep -aq -- "$pattern" "$file" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if [ "$signal" = none ]; then
  sleep 3  # its mail goes out and the alert is marked done
  kill -TERM "$pid"
else
  kill "-$signal" "$pid"
fi
wait "$pid" || true
INNER

failed=0
# signal, file, pattern
for stop in "TERM alerts.txt 6.8" "KILL Debug.txt n0:" "KILL ALERTS.HY4.ids us7000tok1"; do
  read -r signal file pattern <<<"$stop"
  folder="$work/run-$signal-${file%%.*}"
  cp -r "$data" "$folder"
  rm -f "$work/mail.txt"
  (
    cd "$folder"
    sed -i -e "s|^ALERT USGS EVENTS URL:.*|ALERT USGS EVENTS URL: http://127.0.0.1:$feed_port/feed.csv|" \
      -e "s/^ALERT SECONDS:.*/ALERT SECONDS: 2/" -e "s/^INIT TIMEOUT:.*/INIT TIMEOUT: 1/" \
      -e "s/^DEBUG:.*/DEBUG: YES/" -e "s/^EMAIL SERVER:.*/EMAIL SERVER: 127.0.0.1:$smtp_port/" \
      -e "s/^EMAIL SENDER:.*/EMAIL SENDER: kiosk@museum.example/" QUORVEL.INI
    echo "duty@museum.example" > EMAIL_ADDR.TXT
    timeout 150 "$xvfb_run" -a bash "$work/run.sh" "$quorview" "$signal" "$file" "$pattern" 0
    timeout 150 "$xvfb_run" -a bash "$work/run.sh" "$quorview" none - - 2
  )
  what="SIG$signal once $file held $pattern"
  alerts=$(cat "$folder/alerts.txt" 2>/dev/null || true)
  if [ "$(grep -c '6\.8' <<<"$alerts")" -ne 1 ] || [ "$(grep -c '6\.7' <<<"$alerts")" -ne 1 ] ||
     [ "$(wc -l <<<"$alerts")" -ne 2 ]; then
    echo "$what: alerts.txt holds"; echo "$alerts"; failed=1
  fi
  for id in us7000tok1 us7000val1; do
    n=$(grep -c ",$id," "$folder/archive.txt" 2>/dev/null || true)
    [ "${n:-0}" -eq 1 ] || { echo "$what: $id archived $n times"; failed=1; }
  done
  # SIGTERM may come while the first mail is on its way: it is then archived as not sent.
  mails=$(cat "$work/mail.txt" 2>/dev/null || true)
  first=$(grep -c '^Subject: 6.8 ' <<<"$mails" || true)
  if [ "$first" -eq 0 ] && [ "$signal" = TERM ] && grep -q "e-mail did not go out" "$folder/archive.txt" 2>/dev/null; then
    first=1
  fi
  if [ "$first" -ne 1 ] || [ "$(grep -c '^Subject: 6.7 ' <<<"$mails" || true)" -ne 1 ]; then
    echo "$what: the mails were"; echo "$mails"; failed=1
  fi
  [ "$failed" -eq 0 ] && echo "$what: each quake alerted, archived and mailed once"
done
exit "$failed"
