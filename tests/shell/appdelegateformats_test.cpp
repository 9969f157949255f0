// The delegate's page formats, its Open Babel offer, the palette at launch and on each pass of
// the event loop, and the tiling of the two front windows.
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/preferences.h"
#include "document/openbabel.h"
#include "document/pageplist.h"
#include "platform/userdefaults.h"
#include "shell/appdelegate.h"
#include "shell/applicationcommands.h"
#include "shell/applicationmenus.h"
#include "shell/delegatehooks.h"
#include "shell/dialogcontroller.h"
#include "shell/newformat.h"
#include "shell/pageformats.h"
#include "shell/palette.h"
#include "shell/processfile.h"
#include "shell/tags.h"
#include "shell/tiling.h"
#include "shell/wrapper.h"
#include "tests/shell/openingfixture.h"
#include "tests/shell/shelltest.h"

using namespace opening;

namespace {

struct DelegateScope {
  DelegateHooks previous = InstallDelegateHooks({});
  ~DelegateScope() { InstallDelegateHooks(std::move(previous)); }
};

// NewFormat answered with a name (none: Cancel).
void AnswerName(std::optional<std::string> name) {
  SetModalAnswerer([name](DialogController& c) {
    if (!name) return 0;
    c.dialog()->findChild<QLineEdit*>()->setText(QString::fromStdString(*name));
    return 1;
  });
}

PValue Format(const NMRdocument& doc, bool twoD) {
  PValue page = PageToProperty(*doc.page);
  page.set("bidimensional", PValue::Boolean(twoD));
  return page;
}

// Runs the event loop as the program does, waiting between events.
void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

// Saving a format asks a name: a new one is listed (a 2D one with its image), the same name
// replaces its page, Cancel or an empty name adds nothing. A format of the other number of
// dimensions is refused; quitting without formats removes both keys.
TEST(AppDelegateFormats, SaveListApplyAndOrganize) {
  EnsureApplication();
  OpeningScope s;
  DelegateScope d;
  ThePageFormats() = {};
  WriteExperiment(s.path("1"));
  NMRdocument* doc = ProcessFile(s.path("1"), 0).document;
  ASSERT_TRUE(doc && doc->page);
  gFrontDocument = doc;

  AnswerName("proton");
  AddNewFormat(Format(*doc, false));
  AnswerName("cosy");
  AddNewFormat(Format(*doc, true));
  PValue changed = Format(*doc, false);
  changed.set("marker", PValue::Integer(1));
  AnswerName("proton");
  AddNewFormat(changed);
  AnswerName(std::nullopt);
  AddNewFormat(changed);
  AnswerName("");
  AddNewFormat(changed);
  SetModalAnswerer({});
  PageFormats& f = ThePageFormats();
  ASSERT_EQ(f.names, (std::vector<std::string>{"proton", "cosy"}));
  EXPECT_TRUE(f.pages[0].find("marker")) << "the same name replaces the page";

  QMainWindow w;
  AddApplicationMenus(&w);
  QMenu* formats = w.menuBar()->findChild<QMenu*>("customFormats");
  PrepareDelegateMenu(formats);
  ASSERT_EQ(formats->actions().size(), 4);
  EXPECT_TRUE(formats->actions()[0]->icon().isNull());
  EXPECT_FALSE(formats->actions()[1]->icon().isNull()) << "the 2D image";
  EXPECT_TRUE(formats->actions()[0]->isEnabled());

  EXPECT_FALSE(ApplyFormatWithName(*doc, "cosy"));
  EXPECT_EQ(s.alertsTitled("Incompatible Format"), 1u);
  EXPECT_TRUE(TriggerDelegateItem(formats->actions()[0]));
  EXPECT_EQ(s.alertsTitled("Incompatible Format"), 1u);

  // Organize: confirmed, the menu follows; cancelled, the saved arrays come back.
  DefaultsStore& defaults = StandardUserDefaults();
  TheDelegateHooks().formatManager = [](std::vector<std::string>& names, std::vector<PValue>& pages) {
    names.pop_back();
    pages.pop_back();
    return true;
  };
  OrganizeFormats();
  EXPECT_EQ(f.names, (std::vector<std::string>{"proton"}));
  EXPECT_EQ(defaults.objectForKey("iFormatNames")->size(), 2u) << "written before the manager ran";
  f.save(defaults);
  TheDelegateHooks().formatManager = [](std::vector<std::string>& names, std::vector<PValue>&) {
    names.clear();
    return false;
  };
  OrganizeFormats();
  EXPECT_EQ(f.names, (std::vector<std::string>{"proton"}));

  // Unequal saved arrays are dropped; no format removes both keys.
  defaults.setObject("iFormatNames", PValue::Array());
  f.load(defaults);
  EXPECT_TRUE(f.names.empty() && f.pages.empty());
  f.save(defaults);
  EXPECT_FALSE(defaults.hasKey("iFormats"));
  EXPECT_FALSE(defaults.hasKey("iFormatNames"));
  gFrontDocument = nullptr;
}

// The offer comes 1 s after the first look found no converter, once per run; "Never Ask Me
// Again" is remembered; "Download" opens the download page; nothing while the switch is off.
TEST(AppDelegateOffer, OnceAndNeverAgain) {
  EnsureApplication();
  OpeningScope s;
  DelegateScope d;
  std::vector<std::string> opened;
  TheDelegateHooks().openURL = [&](const std::string& url) { return opened.push_back(url), true; };
  std::vector<int> answers{2};
  int asked = 0;
  TheDelegateHooks().answerBabelOffer = [&] { return answers[asked++]; };
  auto previous = SetOpenBabelPrograms(OpenBabelPrograms{});
  StandardUserDefaults().removeObject("OpenBabel Rejected");
  InstallOpenBabelOffer();

  global->flags &= ~uint32_t(kPrefUseOpenBabel);
  EXPECT_FALSE(HasOpenBabel());
  Spin(1200);
  EXPECT_EQ(asked, 0) << "the switch is off";
  global->flags |= kPrefUseOpenBabel;
  EXPECT_FALSE(HasOpenBabel());
  Spin(500);
  EXPECT_EQ(asked, 0) << "not before 1 s";
  Spin(800);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(StandardUserDefaults().boolForKey("OpenBabel Rejected"), std::optional<bool>(true));
  EXPECT_FALSE(HasOpenBabel());
  Spin(1200);
  EXPECT_EQ(asked, 1) << "once per run";
  BabelOffer();
  EXPECT_EQ(asked, 1) << "never after \"Never Ask Me Again\"";

  StandardUserDefaults().removeObject("OpenBabel Rejected");
  answers = {0, 1};
  asked = 0;
  BabelOffer();
  BabelOffer();
  EXPECT_EQ(opened, (std::vector<std::string>{kOpenBabelDownload}));
  EXPECT_FALSE(StandardUserDefaults().hasKey("OpenBabel Rejected")) << "\"No\" remembers nothing";
  SetOpenBabelOffer({});
  SetOpenBabelPrograms(previous);
}

// At the first launch the palette is shown; its buttons follow the front document on each pass
// of the event loop; closing it records its corner; launching after the user put it away does
// not show it.
TEST(AppDelegatePalette, FirstLaunchAndEnablingEachPass) {
  EnsureApplication();
  OpeningScope s;
  DefaultsStore& defaults = StandardUserDefaults();
  defaults.removeObject("iDashboard_FromStart");
  defaults.removeObject("iDashboard_TopLeft");
  DelegateShowPaletteAtLaunch();
  EXPECT_EQ(defaults.boolForKey("iDashboard_FromStart"), std::optional<bool>(true));
  QWidget* palette = ThePalette();
  ASSERT_TRUE(palette);
  EXPECT_TRUE(palette->windowFlags() & Qt::Tool);

  auto enabled = [&](int tag) {
    for (QToolButton* b : palette->findChildren<QToolButton*>())
      if (TagOf(b) == tag) return b->isEnabled();
    ADD_FAILURE() << "no button " << tag;
    return false;
  };
  gFrontDocument = nullptr;
  Spin(50);
  for (int tag : PaletteTags()) EXPECT_FALSE(enabled(tag)) << tag;
  WriteExperiment(s.path("1"));
  NMRdocument* doc = ProcessFile(s.path("1"), 0).document;
  ASSERT_TRUE(doc && doc->spectrum);
  gFrontDocument = doc;
  doc->spectrum->level = 1;
  Spin(50);
  EXPECT_TRUE(enabled(602));
  EXPECT_FALSE(enabled(851));
  doc->spectrum->level = 0;
  Spin(50);
  EXPECT_FALSE(enabled(602));
  EXPECT_TRUE(enabled(851));
  gFrontDocument = nullptr;

  TogglePalette();
  EXPECT_FALSE(ThePalette());
  EXPECT_TRUE(defaults.hasKey("iDashboard_TopLeft"));
  EndOfEvent();
  DelegateWillTerminate();
  EXPECT_EQ(defaults.boolForKey("iDashboard_FromStart"), std::optional<bool>(false));
  DelegateShowPaletteAtLaunch();
  EXPECT_FALSE(ThePalette());
  defaults.setString("iDashboard_FromStart", "no");  // a wrong type counts as absent
  DelegateShowPaletteAtLaunch();
  EXPECT_TRUE(ThePalette());
  EXPECT_EQ(defaults.boolForKey("iDashboard_FromStart"), std::optional<bool>(true));
  TogglePalette();
}

// Side by side: the front window takes the left half of the free space and the second document's
// the right half; "link only" moves nothing and gives both the linked overlay.
TEST(AppDelegateTiling, TwoFrontWindows) {
  EnsureApplication();
  OpeningScope s;
  DelegateScope d;
  DocumentHooks previous = Hooks();
  InstallWrapperWindows();
  InstallWindowKeeper();
  WriteExperiment(s.path("1"));
  WriteExperiment(s.path("2"));
  NMRdocument* first = ProcessFile(s.path("1"), 0).document;
  NMRdocument* second = ProcessFile(s.path("2"), 0).document;
  ASSERT_TRUE(first && second);
  gFrontDocument = second;
  int linked = 0;
  TheDelegateHooks().fallInLove = [&](NMRdocument& a, NMRdocument& b) {
    EXPECT_EQ(&a, second);
    EXPECT_EQ(&b, first);
    ++linked;
  };
  Tile(1);
  const PageRect space = AvailableSpace(true);
  auto frame = [](NMRdocument* doc) {
    const QRect f = dynamic_cast<Wrapper*>(doc->window)->frameGeometry();
    return ScreenRectFromQt(f.x(), f.y(), f.width(), f.height());
  };
  const PageRect a = frame(second), b = frame(first);
  EXPECT_NEAR(a.x, space.x, 1);
  EXPECT_NEAR(a.width, space.width / 2, 1);
  EXPECT_NEAR(b.x, space.x + space.width / 2, 1);
  EXPECT_NEAR(a.height, space.height, 1);
  EXPECT_TRUE(second->flags & kDocFreeSize);
  EXPECT_EQ(linked, 1);
  Tile(2);
  EXPECT_EQ(frame(second).x, a.x);
  EXPECT_EQ(second->overlayMode, 4);
  EXPECT_EQ(first->overlayMode, 4);
  EXPECT_EQ(linked, 2);
  gFrontDocument = nullptr;
  CloseAllDocumentWindows();
  EndOfEvent();
  InstallDocumentHooks(previous);
}
