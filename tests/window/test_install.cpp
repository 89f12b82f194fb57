// The installed game: cmake --install into a temporary prefix, the files a desktop
// expects (checked by their validators), the game run from there with temporary XDG
// folders, its command line, and the Debian package.
#include "desktop_fixture.h"

namespace {

using desk::Game;

struct ShellRun {
  int status;
  std::string out;
};

ShellRun Shell(const std::string& command) {
  std::string out_path = "/tmp/vantorel_install_out_" + std::to_string(getpid());
  int s = system((command + " >" + out_path + " 2>&1").c_str());
  ShellRun r{WIFEXITED(s) ? WEXITSTATUS(s) : -1, desk::ReadAll(out_path)};
  remove(out_path.c_str());
  return r;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::string& path) {
  std::string s = desk::ReadAll(path);
  if (s.size() < 24) return {0, 0};
  auto be = [&](size_t at) {
    return (int)((unsigned char)s[at] << 24 | (unsigned char)s[at + 1] << 16 | (unsigned char)s[at + 2] << 8 |
                 (unsigned char)s[at + 3]);
  };
  return {be(16), be(20)};
}

TEST(DesktopInstall, TheInstalledGameRunsFromItsPrefixAndItsFilesValidate) {
  Game g;
  std::string prefix = g.dir + "/prefix";
  ShellRun install = Shell("cmake --install " VANTOREL_BINARY_DIR " --prefix " + prefix);
  ASSERT_EQ(install.status, 0) << install.out;

  std::string share = prefix + "/share";
  for (const char* f : {"/bin/vantorel", "/share/vantorel/dat/d/font.dat", "/share/vantorel/dat/i/title.png",
                        "/share/applications/vantorel.desktop", "/share/metainfo/vantorel.metainfo.xml",
                        "/share/man/man6/vantorel.6.gz", "/share/doc/vantorel/README.md",
                        "/share/doc/vantorel/copyright"})
    EXPECT_TRUE(Exists(prefix + f)) << f;
  EXPECT_FALSE(Exists(prefix + "/share/vantorel/dat/.stamp"));
  for (int size : {32, 48, 64, 128, 256}) {
    std::string icon = share + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/vantorel.png";
    EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
  }
  std::string svg = desk::ReadAll(share + "/icons/hicolor/scalable/apps/vantorel.svg");
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_NE(svg.find("viewBox=\"0 0 64 64\""), std::string::npos);
  EXPECT_GT(std::count(svg.begin(), svg.end(), '\n'), 100);
  // The metainfo's screenshots are the replay tool's pictures of the build.
  std::string metainfo = desk::ReadAll(share + "/metainfo/vantorel.metainfo.xml");
  for (const char* shot : {"title.png", "play.png", "map.png"}) {
    EXPECT_NE(metainfo.find(std::string("/screenshots/") + shot + "</image>"), std::string::npos) << shot;
    EXPECT_EQ(PngSize(VANTOREL_BINARY_DIR "/screenshots/" + std::string(shot)), std::make_pair(320, 240)) << shot;
  }
  ShellRun desktop = Shell("desktop-file-validate " + share + "/applications/vantorel.desktop");
  EXPECT_EQ(desktop.status, 0) << desktop.out;
  ShellRun meta = Shell("appstreamcli validate --pedantic --no-net " + share + "/metainfo/vantorel.metainfo.xml");
  EXPECT_EQ(meta.status, 0) << meta.out;
  EXPECT_EQ(meta.out.find("pedantic"), std::string::npos) << meta.out;  // not even a pedantic note

  // ShellRun from a folder without data: the game finds its prefix's, and keeps its settings
  // and save in the XDG folders.
  g.Start({}, prefix + "/bin/vantorel");
  g.WaitWindow();
  desk::Shot s = g.TakeShot();
  EXPECT_EQ(s.image.w, 1280);  // scale auto on 1920x1080
  g.Close();
  EXPECT_EQ(g.WaitExit(10), 0) << desk::ReadAll(g.dir + "/stderr.txt");
  EXPECT_TRUE(Exists(g.dir + "/data/vantorel"));
  EXPECT_FALSE(Exists(g.dir + "/data/vantorel/dat"));  // no link to the data
  EXPECT_NE(desk::ReadAll(g.dir + "/config/vantorel/settings.ini").find("scale = auto"), std::string::npos);

  desk::WriteFile(g.dir + "/afile", "not a folder");
  desk::WriteFile(g.dir + "/quit.txt", "1\nquit\n");
  struct Case {
    std::string args;
    int status;
    std::string says;
    std::string env = "";
  } cases[] = {
      {"--version", 0, "vantorel 1.2.0"},
      {"--help", 0, "--save-dir DIR"},
      {"--scale 0", 2, "--scale needs a whole number from 1 to 8"},
      {"--scale", 2, "--scale needs a value"},
      {"--speed 3", 2, "unknown option --speed"},
      {"--record a --play b", 2, "cannot be used together"},
      {"--data /nonexistent", 1, "give its folder with --data DIR"},
      // A recording is read bounded, regular files only.
      {"--play /dev/zero", 2, "vantorel: cannot read the recording /dev/zero: it is not a regular file"},
      {"--play " + g.dir, 2, "vantorel: cannot read the recording " + g.dir + ": it is a folder"},
      // A recording, or the save kept beside it, never takes the player's save's place.
      {"--save-dir " + g.dir + "/s --record " + g.dir + "/s/SaveFile.sav", 2, "would write over the saved game"},
      {"--save-dir " + g.dir + "/s --record " + g.dir + "/s/../s/SaveFile", 2, "would write over the saved game"},
      // The saved game never falls back to the data folder; the settings to the defaults.
      {"--save-dir " + g.dir + "/afile/sub", 1, "cannot write in the save folder " + g.dir + "/afile/sub: Not a directory"},
      {"--save-dir /proc/self", 1, "cannot write in the save folder /proc/self: "},
      {"", 1, "no home folder ($HOME and $XDG_DATA_HOME unset) for the saved game; give one with --save-dir DIR",
       "HOME= XDG_DATA_HOME= XDG_CONFIG_HOME="},
      {"--play " + g.dir + "/quit.txt", 0,
       "cannot make the settings folder " + g.dir + "/afile/vantorel: Not a directory; the settings are the defaults",
       "XDG_CONFIG_HOME=" + g.dir + "/afile DISPLAY=" + g.display},
  };
  for (const Case& c : cases) {
    ShellRun r = Shell("DISPLAY= HOME=" + g.dir + " " + c.env + " timeout 60 " + prefix + "/bin/vantorel " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
  }
}

TEST(DesktopInstall, TheDebianPackageNamesItsVersionAndLibraries) {
  Game g;
  ShellRun pack = Shell("cd " + g.dir + " && cpack -G DEB --config " VANTOREL_BINARY_DIR "/CPackConfig.cmake");
  ASSERT_EQ(pack.status, 0) << pack.out;
  std::string deb = g.dir + "/vantorel_1.2.0_amd64.deb";
  ASSERT_TRUE(Exists(deb)) << pack.out;
  ShellRun depends = Shell("dpkg-deb -f " + deb + " Depends");
  EXPECT_NE(depends.out.find("libsdl1.2debian"), std::string::npos) << depends.out;
  EXPECT_NE(depends.out.find("libinih"), std::string::npos) << depends.out;
  ShellRun files = Shell("dpkg-deb -c " + deb);
  for (const char* f : {"./usr/bin/vantorel", "./usr/share/vantorel/dat/d/font.dat",
                        "./usr/share/applications/vantorel.desktop", "./usr/share/doc/vantorel/copyright",
                        "./usr/share/man/man6/vantorel.6.gz"})
    EXPECT_NE(files.out.find(f), std::string::npos) << f;

  // As Debian wants it: the program stripped of its symbols, the copyright file in the
  // machine-readable format, the man page compressed with no time stamp in its header.
  std::string root = g.dir + "/root";
  ASSERT_EQ(Shell("dpkg-deb -x " + deb + " " + root).status, 0);
  ShellRun sections = Shell("readelf -S " + root + "/usr/bin/vantorel");
  EXPECT_NE(sections.out.find(".text"), std::string::npos) << sections.out;
  EXPECT_EQ(sections.out.find(".symtab"), std::string::npos) << "the program is not stripped";
  EXPECT_EQ(desk::ReadAll(root + "/usr/share/doc/vantorel/copyright")
                .rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
            0u);
  std::string man = desk::ReadAll(root + "/usr/share/man/man6/vantorel.6.gz");
  ASSERT_GE(man.size(), 10u);
  EXPECT_EQ(man.substr(0, 2), "\x1f\x8b");
  EXPECT_EQ(man.substr(4, 4), std::string(4, '\0')) << "a time stamp in the gzip header";
  EXPECT_EQ(Shell("gzip -dc " + root + "/usr/share/man/man6/vantorel.6.gz | cmp - " VANTOREL_SOURCE_DIR
                  "/packaging/vantorel.6").status, 0);
}

}  // namespace
