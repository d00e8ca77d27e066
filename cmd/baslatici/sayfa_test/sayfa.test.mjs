// The interface page in a real browser (Debian's chromium, driven by
// playwright-core), fed by a small fake status endpoint that plays every phase,
// and once against the real launcher program.
//
// Environment: SAYFA_PROGRAM (the built launcher), SAYFA_CIKTI (folder for the
// screenshot), CHROMIUM (the browser, /usr/bin/chromium by default).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { createServer as tcpSunucu } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, beforeEach, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

const dizin = dirname(fileURLToPath(import.meta.url));
const kok = join(dizin, "..", "..", "..");
const SAYFA = readFileSync(join(dizin, "..", "sayfa", "index.html"));
const TOKEN = "feedfacefeedfacefeedfacefeedface";
const PROGRAM = process.env.SAYFA_PROGRAM || join(kok, "build", "linux", "bin", "Dorvanix-Patcher");
const CIKTI = process.env.SAYFA_CIKTI || join(kok, "build", "linux");
const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
const YAMA_SUNUCU = join(dirname(PROGRAM), "YamaSunucu");

const bekle = (ms) => new Promise((r) => setTimeout(r, ms));

function ilkDurum() {
  return {
    asama: "kontrol", hataTuru: "", mesaj: "Hazırlanıyor…", dosya: "", dosyaNo: 0, dosyaSayisi: 0,
    yuzde: 0, indirilen: 0, toplam: 0, hiz: 0, guncellenen: 0, surum: "", haberler: [],
    otomatik: false, adres: "", baslatici: "1.0", sunucu: "", sunucuMesaj: "", koruma: true, uyari: "",
  };
}

// The fake launcher: serves the page and the status, records every request,
// and answers commands with what the test set.
class SahteBaslatici {
  constructor() {
    this.durum = ilkDurum();
    this.istekler = [];
    this.durumSayisi = 0;
    this.basarisizSayisi = 0;
    this.bozuk = false; // status requests fail (not JSON) while set
    this.oyunCevabi = { ok: true };
    this.adresCevabi = { ok: true };
    this.sunucu = createServer((req, res) => this.isle(req, res));
  }

  baslat() {
    return new Promise((r) => this.sunucu.listen(0, "127.0.0.1", () => {
      this.port = this.sunucu.address().port;
      r();
    }));
  }

  kapat() { return new Promise((r) => this.sunucu.close(r)); }

  sifirla(durum) {
    this.durum = { ...ilkDurum(), ...durum };
    this.istekler = [];
    this.bozuk = false;
    this.oyunCevabi = { ok: true };
    this.adresCevabi = { ok: true };
  }

  komutlar(yol) { return this.istekler.filter((i) => i.yol === yol); }

  isle(req, res) {
    let govde = "";
    req.on("data", (p) => { govde += p; });
    req.on("end", () => {
      const url = new URL(req.url, "http://x");
      const kayit = { yontem: req.method, yol: url.pathname, baslik: req.headers, govde, zaman: Date.now() };
      this.istekler.push(kayit);
      const json = (j) => {
        res.writeHead(200, { "Content-Type": "application/json; charset=utf-8", "Cache-Control": "no-store" });
        res.end(JSON.stringify(j) + "\n");
      };
      switch (url.pathname) {
        case "/":
          res.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store" });
          res.end(SAYFA);
          return;
        case "/api/durum":
          if (this.bozuk) {
            this.basarisizSayisi++;
            res.writeHead(502, { "Content-Type": "text/plain" });
            res.end("yok\n");
            return;
          }
          this.durumSayisi++;
          json(this.durum);
          return;
        case "/api/oyun":
          json(this.oyunCevabi);
          return;
        case "/api/adres":
          json(this.adresCevabi);
          return;
        case "/api/otomatik":
          try { this.sonOtomatik = JSON.parse(govde).acik; } catch { this.sonOtomatik = undefined; }
          json({ ok: true });
          return;
        case "/api/tekrar":
          json({ ok: true });
          return;
        default:
          res.writeHead(404, { "Content-Type": "text/plain" });
          res.end("404 page not found\n");
      }
    });
  }

  // Waits until the page has rendered n more status answers.
  async renderBekle(n = 2) {
    const hedef = this.durumSayisi + n;
    for (let i = 0; i < 100 && this.durumSayisi < hedef; i++) await bekle(50);
    await bekle(30);
  }
}

let tarayici;
let sahte;
let baglam;
let sayfa;

async function yeniSayfa(en = 820, boy = 570) {
  if (baglam) await baglam.close();
  baglam = await tarayici.newContext({ viewport: { width: en, height: boy }, locale: "tr-TR" });
  sayfa = await baglam.newPage();
  return sayfa;
}

async function ac(durum) {
  sahte.sifirla(durum);
  await sayfa.goto(`http://127.0.0.1:${sahte.port}/?t=${TOKEN}`);
  await sahte.renderBekle(2);
}

async function durumYaz(degisiklik) {
  Object.assign(sahte.durum, degisiklik);
  await sahte.renderBekle(2);
}

// What the user sees of the status card.
async function gorunen() {
  return sayfa.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const gorunur = (id) => $(id).checkVisibility();
    return {
      durum: $("durum").textContent,
      durumSinif: $("durum").className,
      bar: $("bar").className,
      dolgu: $("dolgu").style.width,
      alt: $("altdurum").textContent,
      sol: $("solbilgi").textContent,
      sag: $("sagbilgi").textContent,
      butonlar: ["oyna", "iptalSayac", "tekrar", "yineDe"].filter(gorunur),
      oynaKapali: $("oyna").disabled,
      adresKutu: gorunur("adresKutu"),
      uyari: gorunur("uyari") ? $("uyari").textContent : null,
      kopuk: gorunur("kopuk"),
    };
  });
}

async function altDurumBekle(metin, sure = 3000) {
  await sayfa.waitForFunction((m) => document.getElementById("altdurum").textContent === m, metin, {
    timeout: sure,
  });
}

before(async () => {
  tarayici = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
    ],
  });
  sahte = new SahteBaslatici();
  await sahte.baslat();
});

after(async () => {
  if (baglam) await baglam.close();
  if (tarayici) await tarayici.close();
  if (sahte) await sahte.kapat();
});

describe("sayfa, sahte durum ile", () => {
  beforeEach(async () => { await yeniSayfa(); });

  test("her aşamanın durum satırı, çubuğu ve butonları", async () => {
    await ac({});
    const hepsi = [
      [{ asama: "kontrol", mesaj: "" }, { durum: "Güncellemeler kontrol ediliyor…", durumSinif: "durum", bar: "bar belirsiz", butonlar: [] }],
      [{ asama: "kontrol", mesaj: "Patcher güncelleniyor…" }, { durum: "Patcher güncelleniyor…", bar: "bar belirsiz" }],
      [{ asama: "indiriliyor", yuzde: 42, dosya: "pack/metin2_patch.eix", dosyaNo: 3, dosyaSayisi: 10 },
        { durum: "Güncelleme indiriliyor… %42", durumSinif: "durum", bar: "bar", dolgu: "42%", alt: "pack/metin2_patch.eix", butonlar: [] }],
      [{ asama: "hazir", guncellenen: 0, otomatik: false }, { durum: "Oyun güncel", durumSinif: "durum ok", bar: "bar tamam", dolgu: "100%", alt: "İyi eğlenceler!", butonlar: ["oyna"], oynaKapali: false }],
      [{ asama: "hazir", guncellenen: 5 }, { durum: "Güncelleme tamamlandı (5 dosya)", durumSinif: "durum ok" }],
      [{ asama: "basliyor" }, { durum: "Oyun başlatılıyor…", durumSinif: "durum ok", bar: "bar tamam", dolgu: "100%", alt: "", butonlar: [] }],
      [{ asama: "hata", hataTuru: "imza", mesaj: "Güncelleme imzası geçersiz." },
        { durum: "Güncelleme imzası geçersiz.", durumSinif: "durum hata", bar: "bar kirmizi", dolgu: "100%", butonlar: ["tekrar"] }],
      [{ asama: "hata", hataTuru: "ulasilamadi", mesaj: "Güncelleme sunucusuna ulaşılamadı." },
        { durumSinif: "durum hata", butonlar: ["tekrar", "yineDe"] }],
      [{ asama: "adres_gerekli", mesaj: "Sunucu adresini gir.", adres: "26.1.2.3" },
        { durum: "Sunucu adresi gerekli", bar: "bar kirmizi", dolgu: "0%", adresKutu: true, butonlar: [] }],
      // An unknown phase leaves the text and the fill as they were.
      [{ asama: "bilinmeyen", mesaj: "x" }, { durum: "Sunucu adresi gerekli", durumSinif: "durum", bar: "bar", dolgu: "0%", adresKutu: false, butonlar: [] }],
    ];
    for (const [durum, beklenen] of hepsi) {
      sahte.durum = { ...ilkDurum(), ...durum };
      await sahte.renderBekle(2);
      const g = await gorunen();
      for (const [k, v] of Object.entries(beklenen)) {
        assert.deepEqual(g[k], v, `${JSON.stringify(durum)}: ${k}`);
      }
    }
    assert.equal(await sayfa.inputValue("#adresGiris"), "26.1.2.3");
  });

  test("boyutlar ve kalan süre", async () => {
    await ac({ asama: "indiriliyor" });
    const MB = 1048576;
    const durumlar = [
      [{ indirilen: 1023, toplam: 1024, hiz: 0 }, "Dosya 0 / 0  ·  1023 B / 1 KB", ""],
      [{ indirilen: 1.5 * MB, toplam: 1073741824, hiz: 1024 }, "Dosya 0 / 0  ·  1,5 MB / 1 GB", "1 KB/sn  ·  17451 dk kaldı"],
      [{ indirilen: 0, toplam: 179, hiz: 2 }, "Dosya 0 / 0  ·  0 B / 179 B", "2 B/sn  ·  90 sn kaldı"],
      [{ indirilen: 0, toplam: 180, hiz: 2 }, null, "2 B/sn  ·  2 dk kaldı"],
      [{ indirilen: 500, toplam: 400, hiz: 10, dosyaNo: 2, dosyaSayisi: 7 }, "Dosya 2 / 7  ·  500 B / 400 B", "10 B/sn  ·  0 sn kaldı"],
      [{ indirilen: 1234.5 * MB, toplam: 2.25 * 1073741824, hiz: 1.25 * MB }, "Dosya 0 / 0  ·  1,21 GB / 2,25 GB", null],
      [{ indirilen: 100 * MB + 1, toplam: 999.94 * MB, hiz: 0 }, "Dosya 0 / 0  ·  100 MB / 999,9 MB", ""],
    ];
    for (const [durum, sol, sag] of durumlar) {
      await durumYaz({ dosyaNo: 0, dosyaSayisi: 0, ...durum });
      const g = await gorunen();
      if (sol !== null) assert.equal(g.sol, sol, JSON.stringify(durum));
      if (sag !== null) assert.equal(g.sag, sag, JSON.stringify(durum));
    }
  });

  test("başlık, sunucu ve koruma rozetleri", async () => {
    await ac({ asama: "hazir", surum: "3.2", baslatici: "1.0", sunucu: "hazir", sunucuMesaj: "Oyun sunucusu çalışıyor" });
    const bilgi = () => sayfa.evaluate(() => ({
      surum: document.getElementById("surum").textContent,
      bl: document.getElementById("blSurum").textContent,
      sunucu: document.getElementById("sunucu").className,
      sunucuYazi: document.getElementById("sunucuYazi").textContent,
      koruma: document.getElementById("koruma").checkVisibility(),
    }));
    assert.deepEqual(await bilgi(), { surum: "Yama sürümü: 3.2", bl: "1.0", sunucu: "pill hazir", sunucuYazi: "Oyun sunucusu çalışıyor", koruma: true });
    await durumYaz({ surum: "", baslatici: "", sunucu: "", koruma: false });
    const b = await bilgi();
    assert.equal(b.surum, "");
    assert.equal(b.bl, "");
    assert.match(b.sunucu, /gizli/);
    assert.equal(b.koruma, false);
  });

  test("geri sayım üç tikten sonra oyunu başlatır", async () => {
    await ac({ asama: "kontrol", otomatik: true });
    sahte.durum.asama = "hazir";
    const baslangic = Date.now();
    await altDurumBekle("Oyun 3 saniye içinde başlıyor…", 1500);
    assert.deepEqual((await gorunen()).butonlar, ["oyna", "iptalSayac"]);
    await altDurumBekle("Oyun 2 saniye içinde başlıyor…", 2000);
    await altDurumBekle("Oyun 1 saniye içinde başlıyor…", 2000);
    for (let i = 0; i < 60 && sahte.komutlar("/api/oyun").length === 0; i++) await bekle(50);
    const oyun = sahte.komutlar("/api/oyun");
    assert.equal(oyun.length, 1);
    assert.equal(oyun[0].yontem, "POST");
    assert.equal(oyun[0].govde, "{}");
    assert.equal(oyun[0].baslik["content-type"], "application/json");
    assert.ok(oyun[0].zaman - baslangic >= 2700, `started after ${oyun[0].zaman - baslangic} ms`);
    sahte.durum.asama = "basliyor";
    await sahte.renderBekle(2);
    assert.equal((await gorunen()).durum, "Oyun başlatılıyor…");
  });

  test("İptal geri sayımı durdurur", async () => {
    await ac({ asama: "kontrol", otomatik: true });
    sahte.durum.asama = "hazir";
    await altDurumBekle("Oyun 3 saniye içinde başlıyor…", 1500);
    await sayfa.click("#iptalSayac");
    assert.equal((await gorunen()).alt, "Otomatik başlatma iptal edildi.");
    await sahte.renderBekle(2);
    const g = await gorunen();
    assert.equal(g.alt, "İyi eğlenceler!");
    assert.deepEqual(g.butonlar, ["oyna"]);
    await bekle(3500);
    assert.equal(sahte.komutlar("/api/oyun").length, 0);
  });

  test("reddedilen başlatmadan sonra yeni geri sayım olmaz", async () => {
    await ac({ asama: "hazir", otomatik: true });
    sahte.oyunCevabi = { mesaj: "Önce güncelleme tamamlanmalı.", ok: false };
    for (let i = 0; i < 100 && sahte.komutlar("/api/oyun").length === 0; i++) await bekle(50);
    assert.equal(sahte.komutlar("/api/oyun").length, 1);
    await sahte.renderBekle(2);
    let g = await gorunen();
    assert.equal(g.alt, "İyi eğlenceler!");
    assert.equal(g.oynaKapali, false);
    assert.deepEqual(g.butonlar, ["oyna"]);
    await bekle(4000);
    assert.equal(sahte.komutlar("/api/oyun").length, 1, "no new countdown");

    // The play button shows the refusal in the sub-status until the next render.
    await sayfa.click("#oyna");
    await altDurumBekle("Önce güncelleme tamamlanmalı.", 1000);

    // Ticking the box again (off, then on) brings the countdown back.
    await sayfa.click("#otomatik");
    await sayfa.click("#otomatik");
    assert.deepEqual(sahte.komutlar("/api/otomatik").map((i) => i.govde), ['{"acik":false}', '{"acik":true}']);
    await sayfa.locator("#otomatik").blur();
    await altDurumBekle("Oyun 3 saniye içinde başlıyor…", 1500);
  });

  test("oyun sunucusu açılırken oyna kapalı, geri sayım yok", async () => {
    await ac({ asama: "hazir", otomatik: true, sunucu: "aciliyor", sunucuMesaj: "Oyun sunucusu açılıyor… 12 sn" });
    let g = await gorunen();
    assert.equal(g.oynaKapali, true);
    assert.deepEqual(g.butonlar, ["oyna", "iptalSayac"]);
    assert.equal(g.alt, "Oyun sunucusu açılıyor, açılınca oyun başlayacak…");
    assert.equal(await sayfa.getAttribute("#sunucu", "class"), "pill aciliyor");
    assert.equal(await sayfa.textContent("#sunucuYazi"), "Oyun sunucusu açılıyor… 12 sn");
    await bekle(1500);
    assert.equal((await gorunen()).alt, "Oyun sunucusu açılıyor, açılınca oyun başlayacak…");
    await durumYaz({ sunucu: "hazir", sunucuMesaj: "Oyun sunucusu çalışıyor" });
    g = await gorunen();
    assert.equal(g.oynaKapali, false);
    assert.match(g.alt, /^Oyun [123] saniye içinde başlıyor…$/);
  });

  test("adres düzenleyici: yoklamalar yazılanı ezmez, kaydetme ve ret", async () => {
    await ac({ asama: "adres_gerekli", adres: "26.1.1.1" });
    assert.equal(await sayfa.inputValue("#adresGiris"), "26.1.1.1");
    await sayfa.fill("#adresGiris", "  26.9.9.9 ");
    await durumYaz({ adres: "26.5.5.5" });
    await sahte.renderBekle(2);
    assert.equal(await sayfa.inputValue("#adresGiris"), "  26.9.9.9 ");

    // A refused address shows the launcher's message in an alert.
    sahte.adresCevabi = { mesaj: "Adres geçersiz görünüyor. Örnek: 26.12.34.56 veya 26.12.34.56:8081", ok: false };
    const uyarilar = [];
    sayfa.on("dialog", async (d) => { uyarilar.push(d.message()); await d.dismiss(); });
    await sayfa.press("#adresGiris", "Enter");
    for (let i = 0; i < 40 && uyarilar.length === 0; i++) await bekle(50);
    assert.deepEqual(uyarilar, ["Adres geçersiz görünüyor. Örnek: 26.12.34.56 veya 26.12.34.56:8081"]);
    const adres = sahte.komutlar("/api/adres");
    assert.equal(adres.length, 1);
    assert.equal(adres[0].govde, '{"adres":"26.9.9.9"}');
    assert.equal(adres[0].baslik["x-t"], TOKEN);

    // An empty input sends nothing and keeps the focus there.
    await sayfa.fill("#adresGiris", "   ");
    await sayfa.click("#adresKaydet");
    await bekle(200);
    assert.equal(sahte.komutlar("/api/adres").length, 1);
    assert.equal(await sayfa.evaluate(() => document.activeElement.id), "adresGiris");

    // Opened by the link in another phase: "Sunucu adresi", refilled with the current address.
    await durumYaz({ asama: "hazir", otomatik: false, adres: "26.7.7.7" });
    assert.equal((await gorunen()).adresKutu, false);
    await sayfa.click("#adresDegis");
    await sahte.renderBekle(1);
    let g = await gorunen();
    assert.equal(g.durum, "Sunucu adresi");
    assert.equal(g.adresKutu, true);
    assert.deepEqual(g.butonlar, []);
    assert.equal(await sayfa.inputValue("#adresGiris"), "26.7.7.7");

    // A saved address closes the editor.
    sahte.adresCevabi = { ok: true };
    await sayfa.fill("#adresGiris", "26.8.8.8");
    await sayfa.click("#adresKaydet");
    await sahte.renderBekle(2);
    g = await gorunen();
    assert.equal(g.adresKutu, false);
    assert.equal(g.durum, "Oyun güncel");
    assert.equal(uyarilar.length, 1);
  });

  test("odaktaki onay kutusu yoklamayla dönmez", async () => {
    await ac({ asama: "hazir", otomatik: false });
    await sayfa.focus("#otomatik");
    await sayfa.keyboard.press("Space");
    assert.equal(await sayfa.isChecked("#otomatik"), true);
    // The fake launcher still answers with the old value.
    await sahte.renderBekle(3);
    assert.equal(await sayfa.isChecked("#otomatik"), true);
    assert.equal(sahte.sonOtomatik, true);
    await sayfa.locator("#otomatik").blur();
    await sahte.renderBekle(2);
    assert.equal(await sayfa.isChecked("#otomatik"), false);
  });

  test("beş başarısız istekten sonra bağlantı perdesi", async () => {
    await ac({ asama: "hazir" });
    sahte.basarisizSayisi = 0;
    sahte.bozuk = true;
    for (let i = 0; i < 100 && sahte.basarisizSayisi < 4; i++) await bekle(20);
    await bekle(100);
    assert.equal((await gorunen()).kopuk, false, "four failures are not enough");
    for (let i = 0; i < 100 && sahte.basarisizSayisi < 5; i++) await bekle(20);
    await sayfa.waitForFunction(() => document.getElementById("kopuk").checkVisibility(), null, { timeout: 1000 });
    assert.equal(await sayfa.textContent("#kopuk"), "Patcher'a bağlanılamıyor… yeniden deneniyor.");
    assert.equal((await gorunen()).durum, "Oyun güncel", "the last state stays under the overlay");
    sahte.bozuk = false;
    await sahte.renderBekle(1);
    assert.equal((await gorunen()).kopuk, false);
  });

  test("haberler ve uyarı düz metin olarak gösterilir", async () => {
    await ac({ asama: "hazir" });
    assert.deepEqual(await sayfa.$$eval("#haberListe li", (l) => l.map((x) => [x.className, x.textContent])),
      [["bos", "Henüz haber yok."]]);
    const haberler = ["<b>Kalın</b> & <img src=x onerror=alert(1)>", "İkinci haber: 5 < 6"];
    await durumYaz({ haberler, uyari: "<i>cheat.exe</i> açık" });
    assert.deepEqual(await sayfa.$$eval("#haberListe li", (l) => l.map((x) => x.textContent)), haberler);
    assert.equal(await sayfa.$$eval("#haberListe *", (l) => l.filter((x) => x.tagName !== "LI").length), 0);
    assert.equal((await gorunen()).uyari, "Oyun başlatılamadı. <i>cheat.exe</i> açık");
    assert.deepEqual(await sayfa.$$eval("#uyari *", (l) => l.map((x) => x.tagName + ":" + x.textContent)),
      ["B:Oyun başlatılamadı. "]);
    // The list is rebuilt only when its content changes.
    await sayfa.evaluate(() => { document.querySelector("#haberListe li").dataset.isaret = "1"; });
    await sahte.renderBekle(2);
    assert.equal(await sayfa.getAttribute("#haberListe li", "data-isaret"), "1");
    await durumYaz({ haberler: [], uyari: "" });
    assert.equal(await sayfa.textContent("#haberListe"), "Henüz haber yok.");
    assert.equal((await gorunen()).uyari, null);
  });

  test("her istek anahtarı X-T başlığında taşır", async () => {
    await ac({ asama: "hata", hataTuru: "ulasilamadi", mesaj: "Güncelleme sunucusuna ulaşılamadı." });
    await sayfa.click("#tekrar");
    await sayfa.click("#yineDe");
    await sahte.renderBekle(1);
    const api = sahte.istekler.filter((i) => i.yol.startsWith("/api/"));
    assert.ok(api.length >= 4);
    for (const i of api) assert.equal(i.baslik["x-t"], TOKEN, i.yol);
    assert.equal(sahte.komutlar("/api/tekrar").length, 1);
    assert.equal(sahte.komutlar("/api/oyun").length, 1);
    assert.equal(sahte.komutlar("/api/kapat").length, 0);
    assert.ok(sahte.istekler.every((i) => i.yol === "/" || i.yol.startsWith("/api/")), "the page loads nothing else");
  });

  test("pencereye kaydırmadan sığar", async () => {
    const uzun = "Dosyalar yerleştirilemedi (oyun veya başka bir program kullanıyor olabilir): rename C:\\Oyun\\pack\\metin2_patch_etc.eix: Access is denied.";
    const haberler = Array.from({ length: 12 }, (_, i) => `Haber ${i + 1}: bakım çalışması ve yeni etkinlikler`);
    for (const [en, boy] of [[820, 570], [804, 531]]) {
      await yeniSayfa(en, boy);
      for (const durum of [
        { asama: "hazir", otomatik: true, uyari: "Hile programı açık: cheat.exe. Kapatıp tekrar dene.", haberler, sunucu: "hazir", sunucuMesaj: "Oyun sunucusu çalışıyor", surum: "12" },
        { asama: "hata", hataTuru: "ulasilamadi", mesaj: uzun, haberler },
        { asama: "adres_gerekli", haberler },
        { asama: "indiriliyor", yuzde: 50, dosya: "pack/x.epk", dosyaNo: 1, dosyaSayisi: 2, indirilen: 1, toplam: 2, hiz: 1 },
      ]) {
        await ac(durum);
        const olcu = await sayfa.evaluate(() => ({
          yukseklik: document.documentElement.scrollHeight,
          genislik: document.documentElement.scrollWidth,
          pencere: [innerWidth, innerHeight],
          alt: document.querySelector("footer").getBoundingClientRect().bottom,
          butonlar: document.querySelector(".butonlar").getBoundingClientRect().width,
          haber: document.querySelector(".haberler").getBoundingClientRect().width,
          ust: document.querySelector("header").getBoundingClientRect().height,
        }));
        const ad = `${en}x${boy} ${durum.asama}`;
        assert.ok(olcu.yukseklik <= boy && olcu.genislik <= en, `${ad}: ${JSON.stringify(olcu)}`);
        assert.ok(olcu.alt <= boy, `${ad}: footer inside`);
        assert.ok(olcu.butonlar >= 190, `${ad}: button column ${olcu.butonlar}`);
        assert.equal(olcu.haber, 300);
        assert.equal(olcu.ust, 132);
      }
    }
  });

  test("hazır aşamasının ekran görüntüsü", async () => {
    await ac({
      asama: "hazir", guncellenen: 3, otomatik: false, surum: "2.4", koruma: true, adres: "26.12.34.56",
      haberler: ["Yeni sezon başladı: Ejderha Tapınağı açıldı!", "Hafta sonu %50 tecrübe etkinliği.", "Bakım: Salı 04:00-05:00 arası sunucu kapalı olacak."],
    });
    await bekle(400);
    await sayfa.screenshot({ path: join(CIKTI, "sayfa_hazir.png") });
    assert.ok(existsSync(join(CIKTI, "sayfa_hazir.png")));
  });
});

// The page as the real launcher serves it.
describe("gerçek başlatıcı ile", () => {
  test("sayfa gelir, durumu gösterir, adresi kaydeder, kapatılır", async (t) => {
    if (!existsSync(PROGRAM)) {
      t.skip(`program yok: ${PROGRAM}`);
      return;
    }
    const klasor = mkdtempSync(join(tmpdir(), "dorvanix-sayfa-"));
    const exe = join(klasor, "Dorvanix-Patcher");
    copyFileSync(PROGRAM, exe);
    const surec = spawn(exe, ["-pencere=false"], { cwd: klasor, stdio: ["ignore", "pipe", "pipe"] });
    const bitis = new Promise((r) => surec.on("exit", (kod) => r(kod)));
    try {
      let cikti = "";
      const url = await new Promise((coz, reddet) => {
        const zaman = setTimeout(() => reddet(new Error("no URL line: " + cikti)), 10000);
        surec.stdout.on("data", (p) => {
          cikti += p;
          const m = /^URL: (\S+)$/m.exec(cikti);
          if (m) {
            clearTimeout(zaman);
            coz(m[1]);
          }
        });
      });
      const adres = new URL(url);
      assert.equal(adres.hostname, "127.0.0.1");
      assert.match(adres.searchParams.get("t"), /^[0-9a-f]{32}$/);

      await yeniSayfa();
      const yanit = await sayfa.goto(url);
      assert.equal(yanit.status(), 200);
      assert.equal(yanit.headers()["cache-control"], "no-store");
      await sayfa.waitForFunction(() => document.getElementById("blSurum").textContent === "1.0");
      let g = await gorunen();
      assert.equal(g.kopuk, false);
      assert.equal(await sayfa.isVisible("#koruma"), true);
      assert.notEqual(g.durum, "");

      // The address goes through the editor into "launcher.ini".
      await sayfa.click("#adresDegis");
      await sayfa.waitForSelector("#adresKutu:not(.gizli)");
      await sayfa.fill("#adresGiris", " 26.12.34.56 ");
      await sayfa.press("#adresGiris", "Enter");
      const ini = join(klasor, "launcher.ini");
      for (let i = 0; i < 100 && !(existsSync(ini) && readFileSync(ini, "utf8").includes("yama_adresi=26.12.34.56")); i++) {
        await bekle(50);
      }
      assert.match(readFileSync(ini, "utf8"), /^yama_adresi=26\.12\.34\.56$/m);

      // A refused address comes back as an alert with the launcher's message.
      const uyarilar = [];
      sayfa.on("dialog", async (d) => { uyarilar.push(d.message()); await d.dismiss(); });
      await sayfa.click("#adresDegis");
      await sayfa.waitForSelector("#adresKutu:not(.gizli)");
      await sayfa.fill("#adresGiris", "26.12 .34.56");
      await sayfa.click("#adresKaydet");
      for (let i = 0; i < 40 && uyarilar.length === 0; i++) await bekle(50);
      assert.deepEqual(uyarilar, ["Adres geçersiz görünüyor. Örnek: 26.12.34.56 veya 26.12.34.56:8081"]);

      // The close request ends the launcher with code 0.
      const kapat = await fetch(`http://127.0.0.1:${adres.port}/api/kapat`, {
        method: "POST",
        headers: { "X-T": adres.searchParams.get("t") },
      });
      assert.equal(await kapat.text(), '{"ok":true}\n');
      const kod = await Promise.race([bitis, bekle(5000).then(() => "zaman asimi")]);
      assert.equal(kod, 0);
      await sayfa.waitForFunction(() => document.getElementById("kopuk").checkVisibility(), null, { timeout: 6000 });
    } finally {
      if (surec.exitCode === null) surec.kill();
      rmSync(klasor, { recursive: true, force: true });
    }
  });
});

// Starts a program and waits for the first line of its standard output that
// the pattern matches; the match.
async function satirBekle(surec, desen, ad) {
  let cikti = "";
  return new Promise((coz, reddet) => {
    const zaman = setTimeout(() => reddet(new Error(`${ad}: no line ${desen}: ${cikti}`)), 10000);
    surec.stdout.on("data", (p) => {
      cikti += p;
      const m = desen.exec(cikti);
      if (m) {
        clearTimeout(zaman);
        coz(m);
      }
    });
  });
}

async function bosPort() {
  const s = tcpSunucu();
  await new Promise((r) => s.listen(0, "127.0.0.1", r));
  const port = s.address().port;
  await new Promise((r) => s.close(r));
  return port;
}

describe("gerçek başlatıcı, sahip kipinde", () => {
  test("oyun sunucusu açılana kadar rozet açılıyor ve oyna kapalı, sonra çalışıyor", async (t) => {
    if (!existsSync(PROGRAM) || !existsSync(YAMA_SUNUCU)) {
      t.skip(`program yok: ${PROGRAM}, ${YAMA_SUNUCU}`);
      return;
    }
    const klasor = mkdtempSync(join(tmpdir(), "dorvanix-sahip-"));
    const surecler = [];
    const oyunSunucusu = tcpSunucu((s) => s.write("x"));
    try {
      // The patch server the update run reads from, already running.
      mkdirSync(join(klasor, "YAMA", "oyun"), { recursive: true });
      mkdirSync(join(klasor, "oyun"));
      writeFileSync(join(klasor, "YAMA", "oyun", "oku_beni.txt"), "sahip\n");
      writeFileSync(join(klasor, "YAMA", "surum.txt"), "s1\n");
      const yama = spawn(YAMA_SUNUCU, ["-klasor", "YAMA", "-adres", "127.0.0.1", "-port", "0", "-anahtar",
        join(kok, "testdata", "gelistirme_gizli_anahtar.hex"), "-gunluk", "-"], { cwd: klasor, stdio: ["ignore", "pipe", "pipe"] });
      surecler.push(yama);
      const yamaPort = (await satirBekle(yama, /^PORT: (\d+)$/m, "YamaSunucu"))[1];

      // VirtualBox's tool: a stand-in that starts every machine at once.
      mkdirSync(join(klasor, "arac"));
      writeFileSync(join(klasor, "arac", "VBoxManage"), "#!/bin/sh\nexit 0\n");
      chmodSync(join(klasor, "arac", "VBoxManage"), 0o755);

      const oyunPort = await bosPort();
      const exe = join(klasor, "Dorvanix-Patcher");
      copyFileSync(PROGRAM, exe);
      writeFileSync(join(klasor, "launcher.ini"), `yama_adresi=127.0.0.1:${yamaPort}\noyun_klasoru=oyun\n` +
        `otomatik_baslat=0\nsahip_vm=Dorvanix\nsahip_oyun_portu=${oyunPort}\n`);
      const surec = spawn(exe, ["-pencere=false"], {
        cwd: klasor,
        stdio: ["ignore", "pipe", "pipe"],
        env: { ...process.env, PATH: `${join(klasor, "arac")}:/usr/bin:/bin` },
      });
      surecler.push(surec);
      const url = (await satirBekle(surec, /^URL: (\S+)$/m, "Dorvanix-Patcher"))[1];

      await yeniSayfa();
      await sayfa.goto(url);
      // Updated, but the game server is not up yet: the pill counts, play stays off.
      await sayfa.waitForFunction(() => document.getElementById("oyna").checkVisibility() &&
        /^Oyun sunucusu açılıyor… \d+ sn$/.test(document.getElementById("sunucuYazi").textContent),
      null, { timeout: 30000 });
      assert.equal(await sayfa.getAttribute("#sunucu", "class"), "pill aciliyor");
      assert.equal((await gorunen()).oynaKapali, true);

      await new Promise((r) => oyunSunucusu.listen(oyunPort, "127.0.0.1", r));
      await sayfa.waitForFunction(() => document.getElementById("sunucuYazi").textContent === "Oyun sunucusu çalışıyor",
        null, { timeout: 15000 });
      assert.equal(await sayfa.getAttribute("#sunucu", "class"), "pill hazir");
      assert.equal((await gorunen()).oynaKapali, false);
      assert.equal(readFileSync(join(klasor, "oyun", "oku_beni.txt"), "utf8"), "sahip\n");
    } finally {
      for (const s of surecler) if (s.exitCode === null) s.kill("SIGKILL");
      oyunSunucusu.close();
      rmSync(klasor, { recursive: true, force: true });
    }
  });
});
