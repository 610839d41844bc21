#!/usr/bin/env python3
"""Checks a message as sent after DATA (terminator and dot-stuffing removed)
the way a mail system reads it: one To: field holding exactly the given
addresses, a Date: that parses to a time with its zone, one well-formed
Message-ID:, a Subject: and a From:, no line past 998 characters, every
header line ASCII, a UTF-8 text/plain MIME body. With --subject and --body
(files of Windows-1252 text, as the program holds it), the Subject and the
body read back are that text in Unicode (the body's line ends as CRLF, one
more at its end).
Usage: check_mail.py [--subject FILE --body FILE] MESSAGE-FILE ADDRESS...
Exit 0 when all hold."""
import email
import email.policy
import email.utils
import re
import sys


def from_1252(data):
    # The five bytes the code page leaves unassigned stand for the C1
    # controls of the same value, as the program converts them.
    return "".join(chr(b) if b in (0x81, 0x8D, 0x8F, 0x90, 0x9D) else bytes([b]).decode("cp1252") for b in data)


def problems(raw, want, subject=None, body=None):
    found = []
    head = raw.split(b"\r\n\r\n", 1)[0]
    for line in raw.split(b"\r\n"):
        if len(line) > 998:
            found.append("a line of %d characters" % len(line))
    for line in head.split(b"\r\n"):
        if b"\n" in line or b"\r" in line:
            found.append("a bare line end in the header: %r" % line)
        if any(b < 0x20 or b > 0x7E for b in line):
            found.append("a header line that is not printable ASCII: %r" % line)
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
    if strict.get("MIME-Version", "").strip() != "1.0":
        found.append("MIME-Version: %r" % strict.get("MIME-Version"))
    if strict.get_content_type() != "text/plain" or (strict.get_content_charset() or "").lower() != "utf-8":
        found.append("Content-Type: %r" % strict.get("Content-Type"))
    cte = (strict.get("Content-Transfer-Encoding") or "").strip().lower()
    if cte not in ("8bit", "quoted-printable"):
        found.append("Content-Transfer-Encoding: %r" % cte)
    if strict.defects:
        found.append("message defects %r" % strict.defects)
    if subject is not None:
        got = str(strict.get("Subject"))
        if got != from_1252(subject):
            found.append("Subject reads %r, not %r" % (got, from_1252(subject)))
    if body is not None:
        lines = re.split(r"\r\n|\r|\n", from_1252(body))
        expected = "".join(line + "\r\n" for line in lines)
        try:
            got = strict.get_content()
        except (LookupError, ValueError) as e:
            got = "<%s>" % e
        if got != expected:
            found.append("the body reads %r, not %r" % (got, expected))
    for name in ("To", "Date", "Message-ID"):
        value = strict.get(name)
        if value is not None and getattr(value, "defects", None):
            found.append("%s: %r has defects %r" % (name, str(value), value.defects))
    return found


def main():
    args = sys.argv[1:]
    texts = {}
    while args and args[0] in ("--subject", "--body"):
        with open(args[1], "rb") as f:
            texts[args[0][2:]] = f.read()
        args = args[2:]
    with open(args[0], "rb") as f:
        raw = f.read()
    found = problems(raw, args[1:], texts.get("subject"), texts.get("body"))
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
