#!/usr/bin/python3
"""Draws the interface page's two pictures and puts them into the page.

- the page icon: the launcher's emblem (simge_ciz.py), 32x32 PNG;
- the window background: 820x540 WebP, a night scene in dark red and gold
  (a moon behind layered mountains with a temple on a peak, embers, mist).

Both are written to cmd/baslatici/resim/ and then replace the base64 data
addresses in cmd/baslatici/sayfa/index.html ("data:image/png;base64,..." and
"data:image/webp;base64,..."), so the page stays one self-contained file.
Run from anywhere:
    /usr/bin/python3 scripts/sayfa_resim.py
"""
import base64
import io
import math
import os
import random
import re
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

KOK = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(KOK, "scripts"))
import simge_ciz  # noqa: E402

EN, BOY = 820, 540
SAYFA = os.path.join(KOK, "cmd", "baslatici", "sayfa", "index.html")
RESIM = os.path.join(KOK, "cmd", "baslatici", "resim")


def dikey_gecis(ust, alt):
    """A vertical colour gradient over the whole picture."""
    resim = Image.new("RGB", (EN, BOY))
    c = ImageDraw.Draw(resim)
    for y in range(BOY):
        t = y / (BOY - 1)
        c.line([(0, y), (EN, y)], fill=tuple(int(ust[i] + (alt[i] - ust[i]) * t) for i in range(3)))
    return resim


def parlama(resim, merkez, yaricap, renk, guc):
    """Adds a soft round glow."""
    katman = Image.new("RGB", (EN, BOY), (0, 0, 0))
    c = ImageDraw.Draw(katman)
    x, y = merkez
    for i in range(24, 0, -1):
        r = yaricap * i / 24
        a = guc * (1 - i / 24) ** 1.6
        c.ellipse((x - r, y - r, x + r, y + r), fill=tuple(int(k * a) for k in renk))
    katman = katman.filter(ImageFilter.GaussianBlur(yaricap / 6))
    return ImageChops.add(resim, katman)


def sirt(rnd, taban, genlik, adim, puruz):
    """A mountain ridge as a list of points from the left edge to the right."""
    noktalar = []
    x = -20
    y = taban
    while x <= EN + 20:
        y = taban - genlik * (0.5 + 0.5 * math.sin(x / adim + rnd.random())) - rnd.uniform(0, puruz)
        noktalar.append((x, y))
        x += rnd.randint(18, 42)
    return noktalar


def dag(resim, noktalar, renk, ust_renk=None):
    c = ImageDraw.Draw(resim)
    c.polygon(noktalar + [(EN + 20, BOY), (-20, BOY)], fill=renk)
    if ust_renk:
        c.line(noktalar, fill=ust_renk, width=1)


def tapinak(c, x, y, olcek, renk):
    """A small pagoda silhouette standing at (x, y)."""
    s = olcek
    c.rectangle((x - 10 * s, y - 22 * s, x + 10 * s, y), fill=renk)
    for kat, (gen, yuk) in enumerate([(30, 0), (24, 20), (18, 38)]):
        taban = y - 18 * s - yuk * s
        c.polygon([(x - gen * s, taban), (x + gen * s, taban), (x + gen * s * 0.55, taban - 9 * s),
                   (x - gen * s * 0.55, taban - 9 * s)], fill=renk)
        c.rectangle((x - gen * s * 0.4, taban - 20 * s, x + gen * s * 0.4, taban - 9 * s), fill=renk)
    c.polygon([(x - 3 * s, y - 76 * s), (x + 3 * s, y - 76 * s), (x, y - 96 * s)], fill=renk)


def arkaplan():
    rnd = random.Random(7)
    resim = dikey_gecis((52, 10, 16), (10, 5, 7))
    resim = parlama(resim, (610, 150), 260, (170, 60, 30), 0.55)
    resim = parlama(resim, (610, 150), 90, (255, 200, 110), 0.9)
    # The moon, with a few soft darker seas, drawn four times larger for smooth edges.
    k = 4
    ay = Image.new("RGBA", (120 * k, 120 * k), (0, 0, 0, 0))
    ca = ImageDraw.Draw(ay)
    ca.ellipse((10 * k, 10 * k, 110 * k, 110 * k), fill=(246, 213, 139, 255))
    deniz = Image.new("RGBA", ay.size, (214, 170, 100, 0))
    cd = ImageDraw.Draw(deniz)
    for x0, y0, x1, y1 in [(30, 35, 62, 60), (70, 60, 95, 88), (48, 75, 68, 92), (62, 28, 78, 42)]:
        cd.ellipse((x0 * k, y0 * k, x1 * k, y1 * k), fill=(214, 170, 100, 120))
    deniz = deniz.filter(ImageFilter.GaussianBlur(4 * k))
    maske = ay.split()[3]
    ay = Image.composite(Image.alpha_composite(ay, deniz), ay, maske)
    ay = ay.resize((120, 120), Image.LANCZOS)
    resim.paste(ay, (550, 90), ay)
    resim = parlama(resim, (610, 150), 55, (255, 230, 170), 0.35)

    # Mist bands over the far mountains.
    sis = Image.new("RGB", (EN, BOY), (0, 0, 0))
    cs = ImageDraw.Draw(sis)
    for y, g in [(250, 60), (300, 45), (360, 35)]:
        cs.rectangle((0, y - 14, EN, y + 14), fill=(g, g // 3, g // 4))
    sis = sis.filter(ImageFilter.GaussianBlur(18))

    dag(resim, sirt(rnd, 300, 90, 70, 20), (58, 16, 20), (110, 50, 36))
    resim = ImageChops.add(resim, sis)
    dag(resim, sirt(rnd, 360, 110, 55, 24), (36, 10, 13), (92, 40, 30))
    uzak = sirt(rnd, 430, 120, 48, 18)
    dag(resim, uzak, (22, 7, 9), (70, 30, 24))
    # The temple on the highest point of the right half of the near ridge.
    c = ImageDraw.Draw(resim)
    sag = [p for p in uzak if 480 < p[0] < 780]
    tepe = min(sag, key=lambda p: p[1])
    tapinak(c, tepe[0], tepe[1] + 4, 0.9, (22, 7, 9))
    c.rectangle((tepe[0] - 3, tepe[1] - 38, tepe[0] + 3, tepe[1] - 30), fill=(246, 190, 90))
    dag(resim, sirt(rnd, 505, 70, 40, 14), (12, 5, 6))

    # Embers drifting up.
    kor = Image.new("RGB", (EN, BOY), (0, 0, 0))
    ck = ImageDraw.Draw(kor)
    for _ in range(70):
        x, y = rnd.uniform(0, EN), rnd.uniform(60, BOY)
        r = rnd.choice([1, 1, 1.5, 2, 2.5])
        g = rnd.uniform(0.4, 1.0)
        ck.ellipse((x - r, y - r, x + r, y + r), fill=(int(255 * g), int(180 * g), int(80 * g)))
    resim = ImageChops.add(resim, kor.filter(ImageFilter.GaussianBlur(0.8)))
    resim = ImageChops.add(resim, kor.filter(ImageFilter.GaussianBlur(4)))

    # Darker edges and a darker left half under the cards.
    golge = Image.new("L", (EN, BOY), 255)
    cg = ImageDraw.Draw(golge)
    for x in range(EN):
        cg.line([(x, 0), (x, BOY)], fill=int(150 + 105 * min(1.0, x / 520)))
    kenar = Image.new("L", (EN, BOY), 0)
    ce = ImageDraw.Draw(kenar)
    ce.ellipse((-260, -240, EN + 260, BOY + 300), fill=255)
    kenar = kenar.filter(ImageFilter.GaussianBlur(80))
    maske = ImageChops.multiply(golge, kenar)
    return Image.composite(resim, Image.new("RGB", (EN, BOY), (10, 5, 7)), maske)


def data_adresi(tur, veri):
    return "data:image/%s;base64,%s" % (tur, base64.b64encode(veri).decode("ascii"))


def main():
    os.makedirs(RESIM, exist_ok=True)
    simge = io.BytesIO()
    simge_ciz.amblem(32).save(simge, format="PNG", optimize=True)
    arka = io.BytesIO()
    arkaplan().save(arka, format="WEBP", quality=72, method=6)
    for ad, veri in (("simge.png", simge.getvalue()), ("arkaplan.webp", arka.getvalue())):
        with open(os.path.join(RESIM, ad), "wb") as f:
            f.write(veri)

    with open(SAYFA, encoding="utf-8") as f:
        sayfa = f.read()
    yeni, n1 = re.subn(r"data:image/png;base64,[A-Za-z0-9+/=]*", data_adresi("png", simge.getvalue()), sayfa)
    yeni, n2 = re.subn(r"data:image/webp;base64,[A-Za-z0-9+/=]*", data_adresi("webp", arka.getvalue()), yeni)
    if n1 == 0 or n2 == 0:
        sys.exit("index.html has no place for the icon or the background")
    with open(SAYFA, "w", encoding="utf-8", newline="\n") as f:
        f.write(yeni)
    print("simge %d bayt, arkaplan %d bayt, sayfa %d bayt" % (len(simge.getvalue()), len(arka.getvalue()),
                                                          len(yeni.encode("utf-8"))))


if __name__ == "__main__":
    main()
