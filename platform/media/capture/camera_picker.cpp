/*
 * Presents a photo picker with three sources. For the camera, the view is a live capture preview
 * with a cancel button and a shutter button; a shot takes a test-queued photo, the preview's frame
 * or the device source's first frame. For the library sources, viewDidLoad checks photo access and
 * embeds either an AlbumPicker, whose taps come back through AlbumBridge, or a page saying access
 * is denied. A tapped asset is loaded at full quality; with editing on, PhotoCropPage lets the
 * user move the photo under a square and returns the crop. Each path ends in finish or userCancel,
 * which act once and tell the delegate on the main run loop.
 */
#include "platform/media/capture/camera_picker.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/media/capture/capture.h"
#include "platform/media/photos/album_picker.h"
#include "platform/media/photos/image_manager.h"
#include "platform/media/photos/photo_library.h"
#include "platform/media/video/video_view.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/window/screen.h"

namespace media {
namespace {

// Process-wide handoff for setNextPhoto: the next shot on any picker takes the photo and clears
// it, under pickerMutex.
struct PickerState {
  ui::ImagePtr nextPhoto;
};
std::mutex pickerMutex;
std::shared_ptr<PickerState> pickerState() {
  static base::SingletonSlot<PickerState> slot;
  return slot.get();
}

// A white title on the dark bars of the camera and the photo's frame.
std::shared_ptr<ui::Button> barButton(const char* title, const ui::Rect& frame, std::function<void()> action) {
  auto button = ui::Button::make(ui::ButtonType::Custom, frame);
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  button->titleLabel()->setFont(ui::Font::system(18));
  // The action is moved into the target and runs on touch-up inside; the control and event
  // arguments are ignored.
  button->addTarget([action = std::move(action)](ui::Control&, const ui::Event*) { action(); },
                    ui::ControlEvent::TouchUpInside);
  return button;
}

// `child` fills `parent`'s view.
void embed(ui::ViewController& parent, const ui::ViewControllerPtr& child) {
  parent.addChildViewController(child);
  auto view = child->view();
  view->setFrame(parent.view()->bounds());
  // Flexible size keeps the child filling the parent's view when that view resizes.
  view->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  parent.view()->addSubview(view);
  child->didMoveToParentViewController(parent.sharedAs<ui::ViewController>());
}

}  // namespace

// The default only dismisses; a delegate that overrides it must dismiss the picker itself, since
// userCancel then calls only the delegate.
void CameraPickerDelegate::imagePickerDidCancel(CameraPicker& picker) { picker.dismissViewController(true); }

// What the album tells the picker: a photo tapped, or its "取消".
class CameraPicker::AlbumBridge : public AlbumPickerDelegate {
 public:
  // Holds the picker weakly; once the picker is gone, album events do nothing.
  explicit AlbumBridge(std::weak_ptr<CameraPicker> picker) : picker_(std::move(picker)) {}
  // Ignored: the album is set to single picks, which arrive through albumPickerDidPickAsset.
  void albumPickerDidFinishPicking(AlbumPicker&, const std::vector<AssetPtr>&) override {}
  void albumPickerDidCancel(AlbumPicker&) override {
    if (auto picker = picker_.lock()) picker->userCancel();
  }
  void albumPickerDidPickAsset(AlbumPicker&, const AssetPtr& asset) override {
    if (auto picker = picker_.lock()) picker->pickFromAlbum(asset);
  }

 private:
  std::weak_ptr<CameraPicker> picker_;
};

// ---- The photo's frame -----------------------------------------------------------------------

PhotoCropPage::PhotoCropPage(ui::ImagePtr photo, std::weak_ptr<CameraPicker> picker)
    : photo_(photo ? photo->upright() : nullptr), picker_(std::move(picker)) {
  setTitle("移动和缩放");
  setAutomaticallyAdjustsScrollViewInsets(false);  // the photo sits in the square, not below a bar
}

ui::Rect PhotoCropPage::cropFrame() const {
  ui::Rect screen = ui::Screen::main().bounds();
  const double side = screen.width();
  // A full-width square centered vertically and floored to whole points; on a 320 × 568 screen it
  // is (0, 124, 320, 320).
  return ui::Rect(0, std::floor((screen.height() - side) / 2), side, side);
}

void PhotoCropPage::loadView() {
  ui::Rect screen = ui::Screen::main().bounds();
  auto root = ui::View::make(screen);
  root->setBackgroundColor(ui::Color::black());
  setView(root);
  const ui::Rect square = cropFrame();

  // The photo fills the square at its own proportions; what lies outside shows dimmed.
  scroll_ = std::make_shared<ui::ScrollView>(square);
  // Unclipped, so the photo shows beyond the square, where the veils dim it.
  scroll_->setClipsToBounds(false);
  scroll_->setShowsHorizontalScrollIndicator(false);
  scroll_->setShowsVerticalScrollIndicator(false);
  const ui::Size size = photo_ ? photo_->size() : ui::Size(square.width(), square.height());
  // Aspect-fill zoom makes the photo cover the square on both axes: a 640 × 480 photo in a 320
  // square takes max(0.5, 0.667) = 0.667 and becomes 426.7 × 320. The max with 1 keeps a
  // zero-sized photo from dividing by zero; without a photo, the size is the square's and zoom is
  // 1.
  const double zoom = std::max(square.width() / std::max(size.width, 1.0), square.height() / std::max(size.height, 1.0));
  image_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, size.width * zoom, size.height * zoom));
  image_->setImage(photo_);
  scroll_->addSubview(image_);
  scroll_->setContentSize(image_->frame().size);
  // Centers the photo under the square; in the 426.7-wide example the offset is (53.3, 0).
  scroll_->setContentOffset(ui::Point((image_->frame().width() - square.width()) / 2,
                                      (image_->frame().height() - square.height()) / 2));
  root->addSubview(scroll_);
  // Veils only above and below, since the square already spans the full width.
  for (ui::Rect veil : {ui::Rect(0, 0, screen.width(), square.minY()),
                        ui::Rect(0, square.maxY(), screen.width(), screen.height() - square.maxY())}) {
    auto shade = ui::View::make(veil);
    shade->setBackgroundColor(ui::Color(0, 0, 0, 0.6));
    // Not interactive, so touches fall through to what lies beneath.
    shade->setUserInteractionEnabled(false);
    root->addSubview(shade);
  }
  auto outline = ui::View::make(square);
  outline->setUserInteractionEnabled(false);
  outline->layer()->setBorderWidth(1);
  outline->layer()->setBorderColor(ui::Color::white(1, 0.8));
  root->addSubview(outline);

  // The page draws its own title because the navigation bar is hidden while it is on screen.
  auto title = ui::Label::make(ui::Rect(0, 20, screen.width(), 44));
  title->setText(this->title().value_or(""));
  title->setTextColor(ui::Color::white());
  title->setFont(ui::Font::system(17));
  title->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(title);

  // Weak, because the page owns the buttons that hold these actions; a strong capture would keep
  // the page alive through its own buttons.
  std::weak_ptr<PhotoCropPage> weak = std::static_pointer_cast<PhotoCropPage>(sharedAs<ui::ViewController>());
  cancel_ = barButton("取消", ui::Rect(8, screen.height() - 64, 80, 48), [weak] {
    auto self = weak.lock();
    // Cancel goes back to the album through the navigation stack rather than ending the pick.
    if (auto navigation = self ? self->navigationController() : nullptr) navigation->popViewController(true);
  });
  choose_ = barButton("选取", ui::Rect(screen.width() - 88, screen.height() - 64, 80, 48), [weak] {
    auto self = weak.lock();
    auto picker = self ? self->picker_.lock() : nullptr;
    if (!picker) return;
    PickedMedia media;
    media.originalImage = self->photo_;
    // Passes both the uncropped photo and the crop at the current scroll position; finish ignores
    // the tap if the picker already finished.
    media.editedImage = self->croppedPhoto();
    picker->finish(std::move(media));
  });
  root->addSubview(cancel_);
  root->addSubview(choose_);
}

void PhotoCropPage::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

void PhotoCropPage::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Restores the bar hidden in viewWillAppear, so the album page beneath has it again.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

ui::ImagePtr PhotoCropPage::croppedPhoto() const {
  // Before the view loads, or with an empty photo, there is nothing to measure, so the whole photo
  // comes back.
  if (!photo_ || !scroll_ || !image_ || photo_->size().width <= 0) return photo_;
  // Points of the screen per point of the photo, and the photo's pixels per point.
  const double zoom = image_->frame().width() / photo_->size().width, pixels = photo_->scale();
  const double width = photo_->bitmap().width(), height = photo_->bitmap().height();
  // Square side in bitmap pixels, capped by the bitmap. In the 640 × 480 example at scale 1, 320 /
  // 0.667 = 480, so the side is 480.
  const double side = std::min({std::round(scroll_->bounds().width() / zoom * pixels), width, height});
  // Where the square lies over the photo, kept on it while the photo still bounces back.
  const ui::Point offset = scroll_->contentOffset();
  // The offset is converted the same way and clamped so the square stays on the bitmap even while
  // the scroll view is overscrolled. An offset of 53.3 gives x = 80, within [0, 160], so the crop
  // is (80, 0, 480, 480).
  const double x = std::clamp(std::round(offset.x / zoom * pixels), 0.0, width - side);
  const double y = std::clamp(std::round(offset.y / zoom * pixels), 0.0, height - side);
  auto cropped = photo_->cropped(ui::Rect(x, y, side, side));
  // A failed crop falls back to the full photo.
  return cropped ? cropped : photo_;
}

// ---- The picker ------------------------------------------------------------------------------

std::shared_ptr<CameraPicker> CameraPicker::create() { return std::shared_ptr<CameraPicker>(new CameraPicker()); }

CameraPicker::~CameraPicker() = default;

bool CameraPicker::isSourceTypeAvailable(ImagePickerSourceType type) {
  // Library sources are always offered; the camera needs a default capture device.
  if (type != ImagePickerSourceType::Camera) return true;
  return CaptureDevice::defaultDevice() != nullptr;
}

void CameraPicker::setNextPhoto(ui::ImagePtr photo) {
  std::lock_guard lock(pickerMutex);
  pickerState()->nextPhoto = std::move(photo);
}

bool CameraPicker::userTakePhoto() {
  // Works only once, and only on a camera picker.
  if (finished_ || sourceType_ != ImagePickerSourceType::Camera) return false;
  ui::ImagePtr photo;
  {
    std::lock_guard lock(pickerMutex);
    // Taken under the lock and cleared, so a queued photo serves one shot only.
    photo = std::move(pickerState()->nextPhoto);
    pickerState()->nextPhoto.reset();
  }
  // Fallback order: the queued photo, then the live preview's frame, then the default device's
  // first frame; false if none gives an image.
  if (!photo && session_) photo = session_->currentFrame();  // what the preview shows
  if (!photo) {
    if (auto device = CaptureDevice::defaultDevice()) photo = device->source()->frame(0);
  }
  if (!photo) return false;
  PickedMedia media;
  media.originalImage = photo;
  // The camera path has no crop page; with editing on, the edited image is the photo itself.
  if (allowsEditing_) media.editedImage = photo;
  finish(std::move(media));
  return true;
}

void CameraPicker::finish(PickedMedia media) {
  if (finished_) return;
  // Set before the async hop, so a second finish or cancel in the same turn is ignored.
  finished_ = true;
  auto self = sharedAs<CameraPicker>();
  // The delegate hears on a later main-loop turn; self is captured strongly, so the picker lives
  // until then, and the delegate is looked up only at that point.
  base::RunLoop::main().async([self, media = std::move(media)] {
    if (auto delegate = self->delegate_.lock()) delegate->imagePickerDidFinishPicking(*self, media);
  });
}

void CameraPicker::userCancel() {
  if (finished_) return;
  finished_ = true;
  auto self = sharedAs<CameraPicker>();
  base::RunLoop::main().async([self] {
    if (auto delegate = self->delegate_.lock()) {
      delegate->imagePickerDidCancel(*self);
    } else {
      self->dismissViewController(true);  // nobody to tell: the picker still goes
    }
  });
}

void CameraPicker::loadView() {
  if (sourceType_ == ImagePickerSourceType::Camera) {
    loadCameraView();
    return;
  }
  // Library pickers start with a blank white root; viewDidLoad embeds the album or the no-access
  // page into it.
  auto root = ui::View::make(ui::Screen::main().bounds());
  root->setBackgroundColor(ui::Color::white());
  setView(root);
}

void CameraPicker::loadCameraView() {
  // The session is made here but gets its input and starts only in viewWillAppear.
  session_ = CaptureSession::create();
  auto preview = std::make_shared<CapturePreviewView>(session_, ui::Screen::main().bounds());
  preview->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  setView(preview);
  ui::Rect screen = ui::Screen::main().bounds();
  constexpr double kBarHeight = 96;
  auto bar = ui::View::make(ui::Rect(0, screen.height() - kBarHeight, screen.width(), kBarHeight));
  // A translucent black bar, kept on the bottom edge by its flexible top margin.
  bar->setBackgroundColor(ui::Color::white(0, 0.6));
  bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
  // Weak, because the picker owns the buttons that hold these actions.
  std::weak_ptr<CameraPicker> weak = sharedAs<CameraPicker>();
  cancelButton_ = barButton("取消", ui::Rect(8, 24, 72, 48), [weak] {
    if (auto self = weak.lock()) self->userCancel();
  });
  shutterButton_ = barButton("拍照", ui::Rect((screen.width() - 72) / 2, 12, 72, 72), [weak] {
    if (auto self = weak.lock()) self->takePhotoFromBar();
  });
  shutterButton_->setBackgroundColor(ui::Color::white(0.25));
  // Half the 72-point side, so the shutter is a circle.
  shutterButton_->layer()->setCornerRadius(36);
  bar->addSubview(cancelButton_);
  bar->addSubview(shutterButton_);
  preview->addSubview(bar);
}

// The result is dropped: a failed shot leaves the picker open for another try.
void CameraPicker::takePhotoFromBar() { userTakePhoto(); }

void CameraPicker::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The camera needs no photo access.
  if (sourceType_ == ImagePickerSourceType::Camera) return;
  switch (PhotoLibrary::authorizationStatus()) {
    case PhotoAuthorizationStatus::Authorized:
      showAlbum();
      break;
    case PhotoAuthorizationStatus::NotDetermined: {
      std::weak_ptr<CameraPicker> weak = sharedAs<CameraPicker>();
      PhotoLibrary::requestAuthorization([weak](PhotoAuthorizationStatus status) {
        // The answer hops to the main loop whatever thread it came on, and a picker released in
        // the meantime is skipped.
        base::RunLoop::main().async([weak, status] {
          if (auto self = weak.lock()) self->libraryAccessAnswered(status == PhotoAuthorizationStatus::Authorized);
        });
      });
      break;
    }
    default:
      // Denied and any other status show the no-access page without asking.
      libraryAccessAnswered(false);
      break;
  }
}

void CameraPicker::libraryAccessAnswered(bool granted) {
  if (granted) {
    showAlbum();
    return;
  }
  // The album's place says why it is empty; "取消" still backs out.
  auto page = ui::ViewController::make();
  page->setTitle("照片");
  ui::Rect bounds = view()->bounds();
  page->view()->setBackgroundColor(ui::Color::white());
  noAccess_ = ui::Label::make(ui::Rect(20, bounds.height() / 2 - 80, bounds.width() - 40, 80));
  noAccess_->setText("此应用没有权限访问您的照片。\n您可以在“设置”中允许访问照片。");
  noAccess_->setNumberOfLines(0);
  noAccess_->setFont(ui::Font::system(15));
  noAccess_->setTextColor(ui::Color::white(0.4));
  noAccess_->setTextAlignment(ui::TextAlignment::Center);
  page->view()->addSubview(noAccess_);
  std::weak_ptr<CameraPicker> weak = sharedAs<CameraPicker>();
  page->navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::withTitle("取消", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->userCancel();
      }));
  embed(*this, ui::NavigationController::make(page));
}

void CameraPicker::showAlbum() {
  album_ = AlbumPicker::create();
  // The picker keeps the bridge as a member, so it lives as long as the picker; the bridge refers
  // back only weakly.
  bridge_ = std::make_shared<AlbumBridge>(sharedAs<CameraPicker>());
  album_->setDelegate(bridge_);
  // Single picks report each tapped asset at once through the bridge.
  album_->setPicksSingleAsset(true);
  FetchOptions options;
  options.mediaType = AssetMediaType::Image;
  album_->setAssetsFetchOptions(options);
  // The saved-photos source limits the album to that one collection; the other library source
  // shows every collection.
  if (sourceType_ == ImagePickerSourceType::SavedPhotosAlbum) album_->setOnlyAlbum(AssetCollection{"all", kSavedPhotosTitle});
  embed(*this, album_);
}

void CameraPicker::pickFromAlbum(const AssetPtr& asset) {
  // loading_ stops a second tap from starting another request while one is in flight.
  if (finished_ || loading_ || !asset) return;
  loading_ = true;
  ImageRequestOptions options;
  options.deliveryMode = ImageDeliveryMode::HighQualityFormat;
  options.resizeMode = ImageResizeMode::None;
  options.networkAccessAllowed = true;  // a photo kept in the cloud comes down first
  std::weak_ptr<CameraPicker> weak = sharedAs<CameraPicker>();
  ImageManager::defaultManager()->requestImageForAsset(
      asset, kImageManagerMaximumSize, ImageContentMode::AspectFit, options,
      [weak](ui::ImagePtr image, const ImageResultInfo& info) {
        auto self = weak.lock();
        // Degraded previews are skipped, so loading_ is cleared only by a final result.
        if (!self || info.degraded) return;
        self->loading_ = false;
        if (self->finished_) return;
        if (!image) {
          // After a failed load the alert shows and loading_ is already clear, so the user may tap
          // again.
          ui::AlertView::make(std::string("无法载入照片"), std::string("请稍后再试。"), {}, std::string("好"))->show();
          return;
        }
        if (!self->allowsEditing_) {
          PickedMedia media;
          media.originalImage = image;
          self->finish(std::move(media));
          return;
        }
        // With editing on, the crop page is pushed onto the album's own navigation stack, where
        // its cancel button pops back.
        if (auto navigation = self->album_ ? self->album_->navigation() : nullptr) {
          navigation->pushViewController(std::make_shared<PhotoCropPage>(image, self), true);
        }
      });
}

std::shared_ptr<PhotoCropPage> CameraPicker::cropPage() const {
  auto navigation = album_ ? album_->navigation() : nullptr;
  // Null unless a crop page is on top of the album's stack.
  return navigation ? std::dynamic_pointer_cast<PhotoCropPage>(navigation->topViewController()) : nullptr;
}

void CameraPicker::viewWillAppear(bool /*animated*/) {
  // Only camera pickers whose view has loaded have a session.
  if (sourceType_ != ImagePickerSourceType::Camera || !session_) return;
  if (auto device = CaptureDevice::defaultDevice()) {
    // Without a device or a created input, the session still starts running.
    if (auto input = CaptureDeviceInput::create(device)) session_->addInput(*input.value);
  }
  session_->startRunning();
}

void CameraPicker::viewDidDisappear(bool /*animated*/) {
  // Pairs with startRunning in viewWillAppear.
  if (session_) session_->stopRunning();
}

}  // namespace media
