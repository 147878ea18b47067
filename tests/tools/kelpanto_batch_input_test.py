"""kelpanto send --batch keeps its whole input and decodes each line where it
lies: lines that straddle the blocks it reads into, escapes that shorten a
text in place, Unix line ends converted in place, and the answers a line's
keys get."""
import json
import os
import unittest

from tool_support import KELPANTO, ToolTest, run


def message_text(path):
    """The text of a stored message: what follows its last kludge line."""
    with open(path, "rb") as f:
        data = f.read()
    return data[data.rfind(b"\x01"):].split(b"\r", 1)[1]


class HeldInput(ToolTest):
    def test_lines_across_the_held_blocks_keep_every_byte(self):
        # More than two 4 MiB blocks from a pipe, so that unfinished lines
        # move into the next block; each text shrinks where it is decoded.
        texts = [("%d:" % i).encode() + b"\xe9\r" * (i % 7) + b"y" * (i * 331 % 4000) + b"\r"
                 for i in range(4700)]
        lines = [json.dumps({"dest": "2:50/20", "orig": "2:50/7", "subject": str(i),
                             "text": t.decode("latin-1")}) for i, t in enumerate(texts)]
        data = ("\n".join(lines) + "\n").encode()
        self.assertGreater(len(data), 9 * 1024 * 1024)
        source = os.path.join(self.dir, "batch.jsonl")
        with open(source, "wb") as f:
            f.write(data)
        for how in ("pipe", "file"):
            with self.subTest(how=how):
                folder = self.folder("nm-" + how)
                if how == "pipe":
                    r = run(KELPANTO, "send", "--batch", folder, stdin=data)
                else:
                    with open(source, "rb") as f:
                        r = run(KELPANTO, "send", "--batch", folder, stdin=f)
                code, out, err = r.code, r.out, r.errors
                self.assertEqual(code, 0, err)
                paths = out.decode().splitlines()
                self.assertEqual(len(paths), len(texts))
                for path, text in zip(paths, texts):
                    self.assertEqual(message_text(path), text + b"\0", path)

    def test_unix_line_ends_become_cr_in_each_line_and_in_the_option_text(self):
        folder = self.folder("nm")
        lines = [{"text": "one\ntwo\r\nthree\n"}, {"subject": "no text of its own"}]
        data = "".join(json.dumps(line) + "\n" for line in lines).encode()
        r = run(KELPANTO, "send", "--batch", "--convert-lf", "--text", "a\nb\r\n", "-d",
                "2:50/20", "-o", "2:50/7", folder, stdin=data)
        self.assertEqual(r.code, 0, r.errors)
        first, second = r.text.split()
        self.assertEqual(message_text(first), b"one\rtwo\rthree\r\0")
        self.assertEqual(message_text(second), b"a\rb\r\0")

    def test_what_each_line_answers(self):
        good = '"dest":"2:50/20","orig":"2:50/7"'
        cases = [
            # Of several keys none of ours, the first in byte order is named.
            ('{"zeta":"1","alpha":"2",%s}' % good, 'unknown key "alpha"'),
            ('{%s,"to":"A","to":null}' % good, 'the key "to" is given twice'),
            # A null leaves its key out, so the value after it counts.
            ('{%s,"to":null,"to":"A"}' % good, None),
            ('{%s,"colour":null}' % good, None),
            ('{%s,"text":"a\\u0000b"}' % good, None),
        ]
        for n, (line, words) in enumerate(cases):
            with self.subTest(line=line):
                folder = self.folder("nm%d" % n)
                r = run(KELPANTO, "send", "--batch", folder, stdin=(line + "\n").encode())
                if words is None:
                    self.assertEqual(r.code, 0, r.errors)
                    self.assertEqual(len(os.listdir(folder)), 1)
                else:
                    self.assertEqual(r.code, 1)
                    self.assertIn(words, r.errors)
                    self.assertIn("nothing was written", r.errors)
                    self.assertEqual(os.listdir(folder), [])


if __name__ == "__main__":
    unittest.main()
