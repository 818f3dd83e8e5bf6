/*
 * Turns row models into table cells. TVQZGTableViewCell::object picks a name from the model,
 * reuses a cell of that name from the table or builds one from the nib, then passes it the sender
 * and the model through reload. reload records the model and tells the model which view shows it.
 * registerStaticCellNibs installs code builders under the names the models use, so the nib lookup
 * finds a cell for each. A KDRButtonCell tap goes through goClick to the model's onClick and then
 * to its delegate. TVQInputTableViewCell becomes its field's delegate and passes the field's text
 * to its block on return.
 */
#include "kestrel/uikit/cells/static_cells.h"

#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/views/table_additions.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/window/screen.h"

// Starts the box at the main screen's size. Row model subclasses then set their own height;
// MKDRButtonCell sets 50.
TVQZGBoxModel::TVQZGBoxModel() {
  auto size = ui::Screen::main().bounds().size;
  width = size.width;
  height = size.height;
}

// The model is named "KDRBankCell", so object() reuses or builds the plain clear cell that
// registerStaticCellNibs registers under that name.
std::shared_ptr<TVQZGTableViewCellModel> TVQZGTableViewCellModel::modelBankHeight(double height) {
  auto model = modelName<TVQZGTableViewCellModel>(std::string("KDRBankCell"));
  model->height = height;
  return model;
}

void MKDRButtonCell::onClick(MKDRButtonCell& model) {
  // delegate is weak, so a tap is dropped silently once the listener has been freed.
  if (auto listener = delegate.lock()) listener->onClick(model);
}

std::shared_ptr<ui::TableViewCell> TVQZGTableViewCell::object(const std::shared_ptr<TVQZGTableViewCellModel>& model,
                                                              ui::TableView* becase, std::weak_ptr<void> sender) {
  if (!model) return nullptr;
  std::string name;
  // An explicit targetName wins. Otherwise the name comes from the model's dynamic type, so each
  // model subclass finds its own cell.
  if (model->targetName) {
    name = *model->targetName;
  } else {
    const auto& item = *model;
    // typeid of the dereferenced model gives the dynamic type, not TVQZGTableViewCellModel. The
    // first character is then removed, so a className of "MKDRButtonCell" becomes "KDRButtonCell".
    name = ui::className(typeid(item));
    if (!name.empty()) name.erase(0, 1);
  }
  std::shared_ptr<ui::TableViewCell> cell;
  // Without a table nothing is reused, and a new cell is built each time.
  if (becase) cell = becase->dequeueReusableCell(name);
  if (!cell) {
    // Falls back to the last top-level view of the nib of that name. The result is null when that
    // gives no TableViewCell.
    cell = ui::Nib::instantiateLast<ui::TableViewCell>(name);
    if (!cell) return nullptr;
  }
  // Only cells that implement TVQZGModelDelegate receive the sender and the model. Any other cell
  // is returned without being configured.
  if (auto kit = std::dynamic_pointer_cast<TVQZGModelDelegate>(cell)) {
    kit->setSender(std::move(sender));
    kit->reload(model);
  }
  return cell;
}

void TVQZGTableViewCell::reload(const std::shared_ptr<TVQZGTableViewCellModel>& model) {
  object_ = model;
  // Hands the model a pointer to this cell. TVQZGTableViewCellModel keeps it weakly in target, so
  // the model does not keep the cell alive.
  if (model) model->targeted(std::static_pointer_cast<ui::View>(shared_from_this()));
}

void KDRButtonCell::reload(const std::shared_ptr<TVQZGTableViewCellModel>& model) {
  TVQZGTableViewCell::reload(model);
  // The base reload runs first, so object() already returns the new model for goClick. A cell
  // without a button stops here.
  if (!btnClick) return;
  UIButtonTVQUtilities::setButtonBackgroundImage(*btnClick);
  btnClick->layer()->setCornerRadius(5);
  btnClick->setClipsToBounds(true);
  // The title is set only for a button model that has one; otherwise the button's title is left as
  // it was.
  if (auto button = std::dynamic_pointer_cast<MKDRButtonCell>(model); button && button->title) {
    btnClick->setTitle(*button->title, ui::ControlState::Normal);
  }
}

void KDRButtonCell::goClick() {
  // The tap goes to the cell's current model, which forwards it to its delegate. A model of
  // another type ignores the tap.
  if (auto model = std::dynamic_pointer_cast<MKDRButtonCell>(object())) model->onClick(*model);
}

std::shared_ptr<TVQInputTableViewCell> TVQInputTableViewCell::initDidReturnCompletion(
    std::function<void(const std::string&)> block) {
  // The cell comes from the builder registered under kNibName in registerStaticCellNibs. Anything
  // that is not a TVQInputTableViewCell yields null.
  auto cell = std::dynamic_pointer_cast<TVQInputTableViewCell>(NibInitHelper::loadNibInitWithNibName(kNibName));
  if (!cell) return nullptr;
  cell->didReturnCompletion = std::move(block);
  // inputTextFielid is weak. The field is held by the content view it was added to.
  if (auto field = cell->inputTextFielid.lock()) {
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(cell));
  }
  return cell;
}

bool TVQInputTableViewCell::shouldReturn(ui::TextField& field) {
  // The block, if set, receives the field's text. true is returned whether or not a block is set.
  if (didReturnCompletion) didReturnCompletion(field.text());
  return true;
}

void registerStaticCellNibs() {
  // Each builder ignores its owner argument and returns a one-element vector holding the cell,
  // which is the view instantiateLast picks.
  ui::Nib::registerBuilder(KDRButtonCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    auto cell = std::make_shared<KDRButtonCell>(ui::TableViewCellStyle::Default, KDRButtonCell::kNibName);
    // The cell is the screen's width by 50, matching MKDRButtonCell's default height. The button
    // is inset 15 on each side and 5 from the top and is 40 high, so a 375-wide cell gets a
    // 345-wide button.
    cell->setFrame(ui::Rect(0, 0, ui::Screen::main().bounds().size.width, 50));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(15, 5, cell->bounds().size.width - 30, 40));
    button->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    // The target lambda holds the cell weakly. The cell owns the button, so a strong capture would
    // make the cell keep itself alive.
    std::weak_ptr<KDRButtonCell> weak = cell;
    button->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->goClick();
        },
        ui::ControlEvent::TouchUpInside);
    cell->contentView()->addSubview(button);
    // btnClick keeps the button for reload, which restyles it each time a model is applied.
    cell->btnClick = button;
    return std::vector<ui::ViewPtr>{cell};
  });
  ui::Nib::registerBuilder("KDRBankCell", [](const std::shared_ptr<ui::Responder>&) {
    // This cell shows nothing but its clear background; modelBankHeight supplies its height.
    auto cell = std::make_shared<TVQZGTableViewCell>(ui::TableViewCellStyle::Default, "KDRBankCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clear());
    return std::vector<ui::ViewPtr>{cell};
  });
  ui::Nib::registerBuilder(TVQInputTableViewCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    auto cell = std::make_shared<TVQInputTableViewCell>(ui::TableViewCellStyle::Default, TVQInputTableViewCell::kNibName);
    cell->setFrame(ui::Rect(0, 0, ui::Screen::main().bounds().size.width, 44));
    // A 30-high field inset 15 per side and 7 from the top, which centres it in the 44-high cell
    // (7 + 30 + 7).
    auto field = std::make_shared<ui::TextField>(ui::Rect(15, 7, cell->bounds().size.width - 30, 30));
    field->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    cell->contentView()->addSubview(field);
    cell->inputTextFielid = field;
    return std::vector<ui::ViewPtr>{cell};
  });
}
