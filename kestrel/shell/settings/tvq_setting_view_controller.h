/*
 * Declares two table-backed pages and a row type. The settings controller is its own table data
 * source and delegate, and it is also the delegate of the action sheet, alert, audio player and
 * mail composer it keeps, so each of their callbacks comes back to one of its overrides. The about
 * controller serves a fixed three-row table from two parallel arrays. The row model carries a
 * title and an info string, and the row cell's reload receives it through the base model type.
 */
#pragma once
// The settings page (clearing the caches with their size, rating the app, sharing it, the about
// page, mailing the launch logs zipped, logging out of every account) and the about page (version
// and the publisher's QQ group, messenger account and microblog). MTVQSettingItemCell and
// TVQSettingItemCell are the model-driven settings row.
#include <memory>
#include <string>
#include <vector>

#include "kestrel/uikit/cells/static_cells.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/media/audio/audio_player.h"
#include "platform/sdk/composers.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/table/table_view.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class TVQSettingViewController : public TVQBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::ActionSheetDelegate,
                                 public ui::AlertViewDelegate,
                                 public media::AudioPlayerDelegate,
                                 public sdk::MailComposerDelegate {
 public:
  void viewDidLoad() override;

  long numberOfSections(ui::TableView&) override;
  long numberOfRowsInSection(ui::TableView&, long section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  // Every row of the settings table is 44 points high, whatever its section or index.
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

  void clearCache();
  // The rating row: the sound "kiss", then the app's page on the store's web site.
  void playSound();
  void openStorePage();
  void shareApp();
  void sendLogToEmail();
  void deleteLogFiles();
  void logout();

  // Overloaded by argument type: a tap in an action sheet arrives here and a tap in an alert
  // arrives at the next one; the controller keeps one sheet (logoutSheet_) and one alert
  // (clearAlert_).
  void clickedButtonAtIndex(ui::ActionSheet& sheet, long index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;
  void audioPlayerDidFinishPlaying(media::AudioPlayer& player, bool successfully) override;
  void mailComposeDidFinish(sdk::MailComposer& composer, sdk::MailComposeResult result,
                            const std::optional<base::Error>& error) override;

  // The accessors hand out const references, so callers can share these objects but cannot replace
  // the controller's members.
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::vector<std::vector<std::string>>& titleArray() const { return titleArray_; }
  const std::shared_ptr<sdk::MailComposer>& mailComposer() const { return mailComposer_; }
  const std::shared_ptr<ui::ActionSheet>& logoutSheet() const { return logoutSheet_; }
  const std::shared_ptr<ui::AlertView>& clearAlert() const { return clearAlert_; }

 private:
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::vector<std::string>> titleArray_;
  // Kept as a member so the player stays owned while it plays and can still call
  // audioPlayerDidFinishPlaying.
  std::shared_ptr<media::AudioPlayer> audioPlayer_;
  std::shared_ptr<sdk::MailComposer> mailComposer_;
  std::shared_ptr<ui::ActionSheet> logoutSheet_;
  std::shared_ptr<ui::AlertView> clearAlert_;
};

class TVQAboutViewController : public TVQBaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
 public:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // Always three rows, one for each entry of imageArray_ and titleArray_.
  long numberOfRowsInSection(ui::TableView&, long) override { return 3; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

  const std::shared_ptr<ui::Label>& version() const { return version_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

 private:
  std::shared_ptr<ui::Label> version_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::ImageView> footerImageView_;
  std::shared_ptr<ui::Label> nameLabel_;
  // Parallel with titleArray_: entry i holds row i's picture and title, for i from 0 to 2.
  std::vector<std::string> imageArray_{"about_qq.png", "about_weixin.png", "about_weibo.png"};
  std::vector<std::string> titleArray_{"官方QQ群", "官方微信", "官方微博"};
};

class MTVQSettingItemCell : public TVQZGTableViewCellModel {
 public:
  MTVQSettingItemCell();
  std::string title;
  std::string info;
};

class TVQSettingItemCell : public TVQZGTableViewCell {
 public:
  // By default the reuse identifier is the class name, so rows built without arguments all carry
  // the same identifier.
  explicit TVQSettingItemCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              std::string reuseIdentifier = "TVQSettingItemCell");
  // Takes the base model type; the settings row's title and info strings live on
  // MTVQSettingItemCell.
  void reload(const std::shared_ptr<TVQZGTableViewCellModel>& model) override;
  std::shared_ptr<ui::Label> labelTitle, labelInfo;
  std::shared_ptr<ui::ImageView> imgLineUp, imgLineDown;
};
