// The process helpers against the stand-in program: natively on Linux and
// under Wine for the Windows build.
#include "cmd/baslatici/sys.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "internal/ortak/dosya.h"
#include "testdestek/destek.h"
#include "testdestek/sahte.h"

namespace baslatici {
namespace {

using namespace std::chrono_literals;
using testdestek::GeciciDizin;
using testdestek::kayitlariOku;

// Lines end in CR LF on Windows; dropping every '\r' lets one expected text serve both builds.
std::string satirSonuTemizle(std::string s) {
  std::string t;
  for (char c : s) {
    if (c != '\r') t.push_back(c);
  }
  return t;
}

// Per the expected values, only an empty argument or one with a blank or tab gets quotes.
// Backslashes are doubled only where a quote follows them, either an escaped quote inside the
// argument or the closing quote.
TEST(WindowsArgumanQuote, WindowsKurallari) {
  struct Durum {
    std::string girdi, beklenen;
  } durumlar[] = {
      {"duz", "duz"},
      {"", "\"\""},
      {"iki kelime", "\"iki kelime\""},
      {"sekme\tli", "\"sekme\tli\""},
      {"C:\\Program Files\\x", "\"C:\\Program Files\\x\""},
      {"C:\\yol\\", "C:\\yol\\"},                        // no blank: backslashes stay as they are
      {"C:\\bos luk\\", "\"C:\\bos luk\\\\\""},          // before the closing quote: doubled
      {"a\"b", "\"a\\\"b\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},                      // a\"b: the backslash doubled, the quote escaped
      {"--app=http://127.0.0.1:5/?t=ab", "--app=http://127.0.0.1:5/?t=ab"},
  };
  // The input is streamed with each check, so a failing case names itself.
  for (const Durum& d : durumlar) EXPECT_EQ(windowsArgumanQuote(d.girdi), d.beklenen) << d.girdi;
}

TEST(KorumaParametreleri, BosluklarIleYollarButunKalir) {
  // Each path with a blank is quoted as a whole, so the elevated process reads back the folder and
  // the game as one argument each.
  EXPECT_EQ(korumaParametreleri("C:\\Oyun Klasoru", "C:\\Oyun Klasoru\\Metin2Distribute.exe"),
            "-koruma -oyun \"C:\\Oyun Klasoru\\Metin2Distribute.exe\" -oyundizin \"C:\\Oyun Klasoru\"");
  // A folder at a drive's root still reads back as itself.
  EXPECT_EQ(korumaParametreleri("D:\\", "D:\\oyun.exe"), "-koruma -oyun \"D:\\oyun.exe\" -oyundizin \"D:\\\\\"");
}

class SurecTest : public ::testing::Test {
 protected:
  GeciciDizin dizin;
  std::string program = testdestek::sahteProgram();
};

TEST_F(SurecTest, GizliCalistirCiktiVeHataAkisiniSirasiylaToplar) {
  std::string cikti;
  // Both streams of the program share one pipe, so the lines come back in the order they were
  // written, stderr line included.
  BEKLE_HATA_YOK(gizliCalistir(20s, program, {"yaz:bir", "hata:iki", "yaz:uc"}, &cikti));
  EXPECT_EQ(satirSonuTemizle(cikti), "bir\niki\nuc\n");
}

TEST_F(SurecTest, GizliCalistirHataKodundaCiktiyiDeDondurur) {
  std::string cikti;
  // A non-zero exit is an error whose text carries the exit code, here 3; the output written
  // before the exit is still returned.
  Hata h = gizliCalistir(20s, program, {"yaz:yarim", "cik:3"}, &cikti);
  ASSERT_FALSE(h.ok());
  EXPECT_NE(h.metin().find("3"), std::string::npos) << h.metin();
  EXPECT_EQ(satirSonuTemizle(cikti), "yarim\n");
}

TEST_F(SurecTest, GizliCalistirSinirdaOldururVeYazilaniDondurur) {
  std::string isaret = dizin.altYol("bitti");
  std::string cikti;
  auto bas = std::chrono::steady_clock::now();
  // The limit of 1.5 s falls inside the 4-second sleep, and the mark file would be written only
  // after that sleep.
  Hata h = gizliCalistir(1500ms, program, {"yaz:basladi", "uyu:4000", "dosya:" + isaret}, &cikti);
  auto gecen = std::chrono::steady_clock::now() - bas;
  ASSERT_FALSE(h.ok());
  EXPECT_NE(h.metin().find("sonlandırıldı"), std::string::npos) << h.metin();
  EXPECT_EQ(satirSonuTemizle(cikti), "basladi\n");
  // 3.8 s stays below the 4-second sleep, so the call returned at the kill, not at the program's
  // own end.
  EXPECT_LT(gecen, 3800ms);
  // Had it lived on, it would have written the mark by now.
  std::this_thread::sleep_for(4000ms - gecen + 1000ms);
  EXPECT_FALSE(ortak::VarMi(isaret));
}

TEST_F(SurecTest, GizliCalistirBaslatamayincaHataVerir) {
  // Set beforehand to check that the output is cleared even when the start fails.
  std::string cikti = "eski";
  Hata h = gizliCalistir(5s, dizin.altYol(std::string("yok") + programUzantisi()), {}, &cikti);
  EXPECT_FALSE(h.ok());
  EXPECT_EQ(cikti, "");
}

TEST_F(SurecTest, ArkaplanBaslatBeklemedenDonerProgramCalismayaDevamEder) {
  std::string kayit = dizin.altYol("kayit.txt"), isaret = dizin.altYol("bitti");
  std::string klasor = dizin.altYol("calisma dizini");
  ASSERT_TRUE(ortak::KlasorOlustur(klasor).ok());
  // The call must return while the program still sleeps for 2.5 s; the mark comes only afterwards.
  HATA_YOK(arkaplanBaslat(klasor, program, {"kayit:" + kayit, "uyu:2500", "dosya:" + isaret, "-port", "8081"}));
  EXPECT_FALSE(ortak::VarMi(isaret));
  ASSERT_TRUE(testdestek::bekleKadar([&] { return ortak::VarMi(isaret); }, 20s));
  auto kayitlar = kayitlariOku(kayit);
  ASSERT_EQ(kayitlar.size(), 1u);
  // The recorded working folder shows that klasor, a name with a blank, reached the child.
  EXPECT_EQ(kayitlar[0].dizin, klasor);
  EXPECT_EQ(kayitlar[0].argumanlar,
            (std::vector<std::string>{"kayit:" + kayit, "uyu:2500", "dosya:" + isaret, "-port", "8081"}));
}

TEST_F(SurecTest, ArkaplanBaslatEksikProgramdaHataVerir) {
  EXPECT_FALSE(arkaplanBaslat(dizin.yol(), dizin.altYol(std::string("yok") + programUzantisi()), {}).ok());
}

TEST_F(SurecTest, YenidenBaslatPortVeTokeniAyriVeDegismedenGecirir) {
  std::string kayit = dizin.altYol("kayit.txt");
  std::string exe = testdestek::sahteProgramKur(dizin, "yeni surum/Dorvanix-Patcher", {"*|kayit:" + kayit});
  // A port with a blank and a token with a quote, a blank and a trailing backslash must reach the
  // child as single arguments, byte for byte.
  HATA_YOK(yenidenBaslat(exe, "49 152", "a\"b c\\"));
  ASSERT_TRUE(testdestek::bekleKadar([&] { return kayitlariOku(kayit).size() == 1; }, 20s));
  auto k = kayitlariOku(kayit)[0];
  // yenidenBaslat runs the program in the folder that holds it.
  EXPECT_EQ(k.dizin, dizin.altYol("yeni surum"));
  EXPECT_EQ(k.argumanlar,
            (std::vector<std::string>{"-yenilendi", "-port", "49 152", "-token", "a\"b c\\", "-pencere=false"}));
}

TEST_F(SurecTest, KorumaliBaslatKorumaSureciniOyunYollariylaBaslatir) {
  std::string kayit = dizin.altYol("kayit.txt");
  std::string exe = testdestek::sahteProgramKur(dizin, "baslatici klasoru/Dorvanix-Patcher", {"*|kayit:" + kayit});
  std::string oyunDizin = dizin.altYol("Oyun Klasoru");
  std::string oyun = ortak::YolBirlestir(oyunDizin, "Metin2Distribute.exe");
  // The game path and its folder both contain a blank; each must arrive as one argument after
  // -oyun and -oyundizin.
  HATA_YOK(korumaliBaslat(oyunDizin, oyun, exe));
  ASSERT_TRUE(testdestek::bekleKadar([&] { return kayitlariOku(kayit).size() == 1; }, 20s));
  auto k = kayitlariOku(kayit)[0];
  EXPECT_EQ(k.dizin, dizin.altYol("baslatici klasoru"));
  EXPECT_EQ(k.argumanlar, (std::vector<std::string>{"-koruma", "-oyun", oyun, "-oyundizin", oyunDizin}));
}

TEST_F(SurecTest, OyunCalisiyorAdiHarfDuyarsizBulur) {
  std::string liste;
  // When tasklist runs but prints nothing, this environment cannot list processes, and the check
  // below could never pass.
  if (std::string(programUzantisi()) == ".exe" && gizliCalistir(20s, "tasklist", {}, &liste).ok() && liste.empty()) {
    GTEST_SKIP() << "tasklist bu ortamda surec listelemiyor";
  }
  std::string oyun = testdestek::sahteProgramKur(dizin, "TestOyunu", {"*|uyu:4000"});
  HATA_YOK(arkaplanBaslat(dizin.yol(), oyun, {}));
  // Upper and lower case differ from the installed "TestOyunu", so a match shows the comparison
  // ignores case.
  std::string ad = std::string("testOYUNU") + programUzantisi();
  EXPECT_TRUE(testdestek::bekleKadar([&] { return oyunCalisiyor(ad); }, 10s));
  EXPECT_FALSE(oyunCalisiyor(std::string("BoyleBirOyunYok") + programUzantisi()));
}

}  // namespace
}  // namespace baslatici
