#!/usr/bin/env python3
"""Checks a message as sent after DATA (terminator and dot-stuffing removed)
the way a mail system reads it: one To: field holding exactly the given
addresses, a Date: that parses to a time with its zone, one well-formed
Message-ID:, a Subject: and a From:, no line past 998 characters.
Usage: check_mail.py MESSAGE-FILE ADDRESS...   Exit 0 when all hold."""
import email
import email.policy
import email.utils
import re
import sys


def problems(raw, want):
    found = []
    head = raw.split(b"\r\n\r\n", 1)[0]
    for line in raw.split(b"\r\n"):
        if len(line) > 998:
            found.append("a line of %d characters" % len(line))
    for line in head.split(b"\r\n"):
        if b"\n" in line or b"\r" in line:
            found.append("a bare line end in the header: %r" % line)
    msg = email.message_from_bytes(raw, policy=email.policy.compat32)
    for name in ("Subject", "From", "To", "Date", "Message-ID"):
        count = len(msg.get_all(name) or [])
        if count != 1:
            found.append("%d %s: fields" % (count, name))
    to = msg.get_all("To") or []
    if len(to) == 1:
        addresses = [a for _, a in email.utils.getaddresses(to)]
        if addresses != want:
            found.append("To: holds %r, not %r" % (addresses, want))
    date = msg.get("Date")
    if date is not None:
        try:
            when = email.utils.parsedate_to_datetime(date)
            if when.tzinfo is None:
                found.append("Date: without a zone: %r" % date)
        except (TypeError, ValueError) as e:
            found.append("Date: %r does not parse: %s" % (date, e))
    mid = msg.get("Message-ID")
    if mid is not None and not re.fullmatch(r"<[^<>@\s]+@[^<>@\s]+>", mid.strip()):
        found.append("Message-ID: %r is not <left@right>" % mid)
    strict = email.message_from_bytes(raw, policy=email.policy.default)
    for name in ("To", "Date", "Message-ID"):
        value = strict.get(name)
        if value is not None and getattr(value, "defects", None):
            found.append("%s: %r has defects %r" % (name, str(value), value.defects))
    return found


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    found = problems(raw, sys.argv[2:])
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
