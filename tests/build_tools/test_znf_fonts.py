"""The stroke-font converter on glyphs cut from hershey-fonts-data and hanzi-writer-data,
checked against strokes worked out by hand, and on broken inputs."""

import io
import json
import os
import shutil
import struct
import sys
import tempfile
import unittest
from contextlib import redirect_stderr

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.environ.get("BREVIX_BUILD_TOOLS",
                                  os.path.join(HERE, "..", "..", "build-tools")))
import znf_fonts as z  # noqa: E402

HERSHEY = os.path.join(HERE, "data", "hershey")
HANZI = os.path.join(HERE, "data", "hanzi")
FACES = {"romans.znf": "rowmans.jhf"}


def glyph_words(folder, font, code):
    """The stroke words of a code as the system reads them: index, record, words."""
    with open(os.path.join(folder, "Chinese.set"), "rb") as f:
        index = f.read()
    with open(os.path.join(folder, font), "rb") as f:
        data = f.read()
    (record,) = struct.unpack_from("<H", index, 2 * code)
    (offset,) = struct.unpack_from("<I", data, record)
    words = []
    while True:
        (w,) = struct.unpack_from("<H", data, offset + 2 * len(words))
        words.append(w)
        if w == z.GLYPH_END:
            return words


def signed(words):
    return [w - 0x10000 if w >= 0x8000 and w not in (z.PEN_UP, z.GLYPH_END) else w
            for w in words]


class HersheyGlyphs(unittest.TestCase):
    def test_records_become_baseline_strokes_from_x_zero(self):
        glyphs = z.hershey_ascii(os.path.join(HERSHEY, "rowmans.jhf"))
        self.assertEqual(len(glyphs), 34)  # space to "A"
        # "A": RFJ[ RRFZ[ RMTWT, x from -8, y from -12 to the baseline 9, times 9.
        self.assertEqual(glyphs[0x2041], [[(72, -189), (0, 0)], [(72, -189), (144, 0)],
                                          [(27, -63), (117, -63)]])
        self.assertEqual(glyphs[0x2020], [])  # the space has no strokes

    def test_a_record_may_run_over_several_lines(self):
        one_line = "  501  9I[RFJ[ RRFZ[ RMTWT\n"
        wrapped = "  501  9I[RFJ[ RR\nFZ[ RMTWT\n"
        self.assertEqual(z.parse_jhf(one_line), z.parse_jhf(wrapped))

    def test_broken_records_are_refused(self):
        for text in ("  501  9I[RFJ[", "  501  xI[RF", "  501  0", "  50"):
            with self.subTest(text=text), self.assertRaises(z.InputError):
                z.parse_jhf(text)


class HanziGlyphs(unittest.TestCase):
    def test_medians_are_scaled_flipped_and_start_at_x_zero(self):
        glyphs = z.hanzi_glyphs(HANZI, [(0xD6D0, "中"), (0xB9FA, "国"), (0xB0A1, "啊")])
        self.assertEqual(sorted(glyphs), [0xB9FA, 0xD6D0])  # 啊 is not in the cut
        strokes = glyphs[0xD6D0]
        self.assertEqual(len(strokes), 4)
        # (194, 598) * 360 / 1024 = (68.2, 210.2); 68 is the smallest x of the glyph.
        self.assertEqual(strokes[0], [(0, -210), (13, -201), (15, -194), (36, -114)])
        # The last stroke ends 10 units below the data's baseline: 3.5 font units.
        self.assertEqual(strokes[3][-1], (107, 4))

    def test_broken_characters_are_refused(self):
        for data in ({}, {"medians": 3}, {"medians": [3]}, {"medians": [[[1]]]},
                     {"medians": [[["a", 2]]]}, {"medians": [[[True, 2]]]}, []):
            with self.subTest(data=data), self.assertRaises(z.InputError):
                z.median_strokes(data)


class FontFiles(unittest.TestCase):
    def setUp(self):
        self.out = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.out)

    def convert(self, hanzi=HANZI):
        with redirect_stderr(io.StringIO()) as err:
            code = z.main(["--hershey", HERSHEY, "--hanzi", hanzi, "--out", self.out,
                           "--face", "romans.znf=rowmans.jhf"])
        return code, err.getvalue()

    def test_fonts_share_one_index_and_read_back_as_written(self):
        self.assertEqual(self.convert(), (0, ""))
        self.assertEqual(sorted(os.listdir(self.out)),
                         ["Chinese.set", "romans.znf", "宋体-ARPHICPL.TXT", "宋体.znf"])
        self.assertEqual(os.path.getsize(os.path.join(self.out, "Chinese.set")), 131072)
        a = [72, -189, 0, 0, z.PEN_UP, 72, -189, 144, 0, z.PEN_UP, 27, -63, 117, -63,
             z.GLYPH_END]
        self.assertEqual(signed(glyph_words(self.out, "romans.znf", 0x2041)), a)
        # The Chinese font has the Latin letters of the simplex face.
        self.assertEqual(signed(glyph_words(self.out, "宋体.znf", 0x2041)), a)
        zhong = signed(glyph_words(self.out, "宋体.znf", 0xD6D0))
        self.assertEqual(zhong[:9], [0, -210, 13, -201, 15, -194, 36, -114, z.PEN_UP])
        self.assertEqual(zhong.count(z.PEN_UP), 3)
        # A code a font lacks, and one no font has, read as the empty glyph.
        self.assertEqual(glyph_words(self.out, "romans.znf", 0xD6D0), [z.GLYPH_END])
        self.assertEqual(glyph_words(self.out, "宋体.znf", 0xB0A1), [z.GLYPH_END])

    def test_repeated_points_and_single_points_are_left_out(self):
        words = z.stroke_words([[(1, 2), (1, 2), (3, 4)], [(5, 6)], [(7, 8), (9, 10)]])
        self.assertEqual(words, [1, 2, 3, 4, z.PEN_UP, 7, 8, 9, 10, z.GLYPH_END])

    def test_a_missing_package_is_named_and_nothing_is_written(self):
        code, err = self.convert(hanzi=os.path.join(self.out, "none"))
        self.assertEqual(code, 2)
        self.assertIn("npm package hanzi-writer-data is not installed", err)
        self.assertEqual(os.listdir(self.out), [])

    def test_a_broken_character_fails_the_run_without_a_half_written_font(self):
        hanzi = os.path.join(self.out, "hanzi")
        shutil.copytree(HANZI, hanzi)
        with open(os.path.join(hanzi, "国.json"), "w", encoding="utf-8") as f:
            json.dump({"medians": [[[1, 2, 3]]]}, f)
        fonts = os.path.join(self.out, "fonts")
        with redirect_stderr(io.StringIO()) as err:
            code = z.main(["--hershey", HERSHEY, "--hanzi", hanzi, "--out", fonts,
                           "--face", "romans.znf=rowmans.jhf"])
        self.assertEqual(code, 1)
        self.assertIn("国.json: a point is no pair of numbers", err.getvalue())
        self.assertFalse(os.path.exists(fonts))


if __name__ == "__main__":
    unittest.main()
