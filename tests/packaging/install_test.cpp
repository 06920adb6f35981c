// The install step and the Debian package: the installed game runs from outside the source tree
// with its own assets, the launcher files validate, and the package holds what a player needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;
using testsupport::run;

// Both paths are compiled in by the build, so the binary tests the tree it was configured from,
// whatever the current folder.
const fs::path kBuild = WYR_TEST_BINARY_DIR;
// The asset folder sits directly under the source root, so its parent is the root; the QA scripts
// and the build path check start from here.
const fs::path kSource = fs::path(WYR_DEFAULT_ASSET_DIR).parent_path();

// The shell exits 0 only when it can resolve the name, so a missing tool becomes a skip instead of
// a failure.
bool have(const std::string& tool) {
    return run("command -v " + tool).status == 0;
}

// Every path put into a shell command passes through here so that spaces don't split it. The path
// itself must hold no single quote, which would end the quoting early.
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip here returns before dir_ is set, and TearDown still runs afterwards, which is why
        // it checks for an empty path.
        if (!fs::exists(kBuild / "wyr")) GTEST_SKIP() << "no app binary in " << kBuild;
        // The process id and test name keep parallel runs apart; clearing the folder first drops
        // leftovers from an earlier process with the same id.
        dir_ = fs::temp_directory_path() /
               ("wyr_install_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(InstallTest, InstalledGameRunsOutsideTheSourceTreeFromItsOwnAssets) {
    const fs::path root = dir_ / "root", usr = root / "usr";
    // DESTDIR is put in front of the prefix, so files land in root/usr although the install
    // believes it goes to /usr. The game must therefore find its assets from where its binary is.
    auto installed =
        run("DESTDIR=" + quoted(root) + " cmake --install " + quoted(kBuild) + " --prefix /usr");
    ASSERT_EQ(installed.status, 0) << installed.output;
    for (const char* f :
         {"bin/wyr", "bin/wyr-stats", "share/wyr/data/questions.json", "share/wyr/art/app_icon.svg",
          "share/applications/org.wyr.Wyr.desktop", "share/metainfo/org.wyr.Wyr.metainfo.xml",
          "share/icons/hicolor/scalable/apps/org.wyr.Wyr.svg",
          "share/icons/hicolor/48x48/apps/org.wyr.Wyr.png",
          "share/icons/hicolor/256x256/apps/org.wyr.Wyr.png"})
        EXPECT_TRUE(fs::exists(usr / f)) << f;

    // From another folder, with nothing pointing at the source tree: the installed assets are used.
    const std::string game =
        "cd " + quoted(dir_) + " && env -u WYR_ASSET_DIR " + quoted(usr / "bin/wyr");
    auto check = run(game + " --check-content");
    EXPECT_EQ(check.status, 0) << check.output;
    // The output has to name the staged data folder; success alone could come from assets found
    // elsewhere.
    EXPECT_NE(check.output.find((usr / "share/wyr/data").string()), std::string::npos)
        << check.output;

    // It plays and saves: a first launch through level 1, then the relaunch that picks it up.
    const fs::path scripts = kSource / "tests/qa", data = dir_ / "data";
    // The order matters: both runs share one data folder, and the second script depends on the
    // progress the first one saved.
    for (const char* script : {"loop.wyr", "relaunch.wyr"}) {
        auto played = run(game + " --headless --seed 5 --data-dir " + quoted(data) + " --script " +
                          quoted(scripts / script));
        EXPECT_EQ(played.status, 0) << script << "\n" << played.output.substr(0, 4000);
    }
    EXPECT_TRUE(fs::exists(data / "progress.sqlite"));

    // WYR_ASSET_DIR still wins over the installed folder.
    auto overridden = run("cd " + quoted(dir_) + " && WYR_ASSET_DIR=" + quoted(dir_ / "none") +
                          " " + quoted(usr / "bin/wyr") + " --check-content");
    // The folder named by the variable doesn't exist, so status 1 together with its name in the
    // output shows there was no fallback to the installed assets.
    EXPECT_EQ(overridden.status, 1);
    EXPECT_NE(overridden.output.find((dir_ / "none").string()), std::string::npos);

    // This skip comes last so that everything above is checked even without the validators; an
    // earlier failed expectation still fails the test.
    if (!have("desktop-file-validate") || !have("appstreamcli"))
        GTEST_SKIP() << "desktop-file-utils and appstream validate the launcher files";
    auto desktop =
        run("desktop-file-validate " + quoted(usr / "share/applications/org.wyr.Wyr.desktop"));
    EXPECT_EQ(desktop.status, 0) << desktop.output;
    auto meta = run("appstreamcli validate --no-net " +
                    quoted(usr / "share/metainfo/org.wyr.Wyr.metainfo.xml"));
    EXPECT_EQ(meta.status, 0) << meta.output;
}

TEST_F(InstallTest, PackageHoldsTheGameItsLauncherAndNoBuildPaths) {
    if (!have("cpack") || !have("dpkg-deb")) GTEST_SKIP() << "cpack and dpkg-deb make the package";
    auto made = run("cpack -G DEB --config " + quoted(kBuild / "CPackConfig.cmake") + " -B " +
                    quoted(dir_));
    ASSERT_EQ(made.status, 0) << made.output;
    // The package is found by its extension, so the test doesn't depend on the version or
    // architecture in the file name.
    fs::path deb;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << made.output;

    // The listing gives each path with a leading "./" and directories with a trailing slash, and
    // the expected names follow that form.
    const std::string files = run("dpkg-deb -c " + quoted(deb)).output;
    for (const char* f :
         {"./usr/bin/wyr", "./usr/bin/wyr-stats", "./usr/share/wyr/data/questions.json",
          "./usr/share/wyr/audio/", "./usr/share/applications/org.wyr.Wyr.desktop",
          "./usr/share/icons/hicolor/scalable/apps/org.wyr.Wyr.svg",
          "./usr/share/icons/hicolor/64x64/apps/org.wyr.Wyr.png",
          "./usr/share/metainfo/org.wyr.Wyr.metainfo.xml"})
        EXPECT_NE(files.find(f), std::string::npos) << f;
    // An install rule given an absolute path would carry the build or source folder into the
    // package, and it would show in this listing.
    for (const fs::path& p : {kBuild, kSource})
        EXPECT_EQ(files.find(p.string()), std::string::npos) << p;
    EXPECT_EQ(files.find("CMakeFiles"), std::string::npos);
    EXPECT_EQ(files.find("/tests/"), std::string::npos);

    // Matching is by substring, so version limits after a name don't matter, and libhiredis
    // matches whatever number its package name ends in.
    const std::string depends = run("dpkg-deb -f " + quoted(deb) + " Depends").output;
    for (const char* d : {"libsdl2-2.0-0", "libsdl2-ttf-2.0-0", "libsdl2-image-2.0-0",
                          "libsdl2-mixer-2.0-0", "libsqlite3-0", "libhiredis", "fonts-dejavu-core"})
        EXPECT_NE(depends.find(d), std::string::npos) << d << " in " << depends;
    // Development packages are for building; a player's machine needs just the runtime libraries.
    EXPECT_EQ(depends.find("-dev"), std::string::npos) << depends;
}

}  // namespace
