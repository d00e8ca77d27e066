#!/usr/bin/python3
"""Draws the launcher's emblem: a gold ring and a gold "D" on dark red.

Writes the Windows icon (seven sizes, 32-bit colour) and, with --png, one PNG
of a given size. Run from anywhere:
    /usr/bin/python3 scripts/simge_ciz.py                       # cmd/baslatici/kaynak/baslatici.ico
    /usr/bin/python3 scripts/simge_ciz.py --png out.png --boyut 32
"""
import argparse
import os

from PIL import Image, ImageDraw

KOK = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BOYUTLAR = [16, 24, 32, 48, 64, 128, 256]
KOYU_KIRMIZI = (110, 14, 22, 255)
KIRMIZI = (150, 24, 32, 255)
ALTIN = (232, 184, 74, 255)
ACIK_ALTIN = (255, 221, 128, 255)


def amblem(boyut):
    """One square picture; drawn four times larger and scaled down for smooth edges."""
    k = boyut * 4
    resim = Image.new("RGBA", (k, k), (0, 0, 0, 0))
    c = ImageDraw.Draw(resim)
    c.ellipse((0, 0, k - 1, k - 1), fill=ALTIN)
    halka = max(2, k // 14)
    c.ellipse((halka, halka, k - 1 - halka, k - 1 - halka), fill=KOYU_KIRMIZI)
    ic = k // 5
    c.ellipse((ic, ic, k - 1 - ic, k - 1 - ic), fill=KIRMIZI)
    # A bold "D": a bar and a half disc, cut out in the middle.
    sol, ust, alt = int(k * 0.34), int(k * 0.28), int(k * 0.72)
    kalin = max(2, k // 11)
    c.rectangle((sol, ust, sol + kalin, alt), fill=ACIK_ALTIN)
    c.pieslice((sol - (alt - ust) // 2 + kalin, ust, sol + (alt - ust) // 2 + kalin + k // 12, alt),
               -90, 90, fill=ACIK_ALTIN)
    c.pieslice((sol - (alt - ust) // 2 + 2 * kalin, ust + kalin, sol + (alt - ust) // 2 + k // 12, alt - kalin),
               -90, 90, fill=KIRMIZI)
    return resim.resize((boyut, boyut), Image.LANCZOS)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--ico", default=os.path.join(KOK, "cmd", "baslatici", "kaynak", "baslatici.ico"))
    p.add_argument("--png")
    p.add_argument("--boyut", type=int, default=32)
    a = p.parse_args()
    if a.png:
        amblem(a.boyut).save(a.png, optimize=True)
        return
    buyuk = amblem(256)
    buyuk.save(a.ico, format="ICO", sizes=[(b, b) for b in BOYUTLAR],
               append_images=[amblem(b) for b in BOYUTLAR[:-1]])


if __name__ == "__main__":
    main()
