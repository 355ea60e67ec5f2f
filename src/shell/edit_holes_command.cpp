// Tools / Edit Single Holes: the last layout in the pattern view's picture with a
// hole cursor. The arrows move the cursor to the nearest hole that way,
// PgUp / + and PgDn / - zoom about it, P plugs the tube under it, R removes
// it, T puts a tie rod in its place, Space takes its edit back, N shows the
// tube ids; Esc returns with the edits in the design's side data, which
// Save Input Data keeps and the next Calculate Pattern applies.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "design/hole_edits.hpp"
#include "jobs/hole_editor.hpp"
#include "layout/hole_cursor.hpp"
#include "output/hole_editor_view.hpp"
#include "output/pattern_viewer.hpp"
#include "shell/commands.hpp"
#include "shell/error_trap.hpp"

namespace perfo::shell {
namespace {

constexpr int kEditHolesHelpTopic = 32;
constexpr double kMaxZoom = 64;

std::size_t EditCount(const design::HoleEdits& e) {
  return e.Plugged.size() + e.Removed.size() + e.TieRods.size() + e.Added.size();
}

// The editor's state between keys.
class HoleEditor {
 public:
  HoleEditor(const jobs::EditorHolesResult& layout, design::HoleEdits edits)
      : layout_(layout), edits_(std::move(edits)) {
    for (const jobs::EditorHole& h : layout_.holes) points_.push_back(h.at);
    // The cursor starts at the hole nearest the tubesheet's centre.
    double nearest = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
      const double d = std::hypot(points_[i].x, points_[i].y);
      if (i == 0 || d < nearest) nearest = d, cursor_ = i;
    }
  }

  const design::HoleEdits& Edits() const { return edits_; }

  // Takes one key; false for the key that ends the editor.
  bool Key(const kit::InputEvent& e) {
    message_.clear();
    using kit::Key;
    switch (e.key) {
      case Key::Escape:
        return false;
      case Key::Up:
        Move(layout::CursorDirection::Up);
        break;
      case Key::Down:
        Move(layout::CursorDirection::Down);
        break;
      case Key::Left:
        Move(layout::CursorDirection::Left);
        break;
      case Key::Right:
        Move(layout::CursorDirection::Right);
        break;
      case Key::PageUp:
        Zoom(2);
        break;
      case Key::PageDown:
        Zoom(0.5);
        break;
      case Key::Char:
        Letter(e.ch);
        break;
      default:
        break;
    }
    return true;
  }

  // Draws the picture and returns the panel's lines.
  std::vector<gfx::TextLine> Draw(gfx::Framebuffer& screen, sys::Status& drawn) const {
    std::vector<output::EditorHoleMark> marks;
    marks.reserve(layout_.holes.size());
    for (const jobs::EditorHole& h : layout_.holes)
      marks.push_back({h.at, h.id, jobs::StateUnder(h, edits_)});
    const std::vector<gfx::TextLine> panel =
        output::HoleEditorPanel(marks[cursor_], zoom_, EditCount(edits_), message_);
    output::HoleEditorFrame frame;
    frame.tubesheetDiameter = layout_.tubesheetDiameter;
    frame.centre = centre_;
    frame.zoom = zoom_;
    frame.numbers = numbers_;
    frame.cursor = cursor_;
    frame.tubeHoleDiameter = layout_.tubeHoleDiameter;
    frame.tieRodDiameter = layout_.tieRodDiameter;
    sys::StringInput in(layout_.layoutText);
    drawn = output::DrawHoleEditor(in, marks, frame, panel, screen);
    return panel;
  }

 private:
  void Move(layout::CursorDirection d) {
    const bool vertical = d == layout::CursorDirection::Up || d == layout::CursorDirection::Down;
    // A run of moves along one axis keeps the line it began on.
    if (!column_ || *columnVertical_ != vertical) {
      column_ = vertical ? points_[cursor_].x : points_[cursor_].y;
      columnVertical_ = vertical;
    }
    const std::optional<std::size_t> next =
        layout::NearestHoleToward(points_, cursor_, d, *column_);
    if (!next) {
      message_ = "No hole that way";
      return;
    }
    cursor_ = *next;
    centre_ = output::CentreInView(centre_, points_[cursor_], zoom_, layout_.tubesheetDiameter);
  }

  void Zoom(double factor) {
    zoom_ = std::clamp(zoom_ * factor, 1.0, kMaxZoom);
    centre_ = zoom_ > 1 ? points_[cursor_] : layout::Point{0, 0};
  }

  void Letter(char32_t ch) {
    const jobs::EditorHole& hole = layout_.holes[cursor_];
    const auto edit = [&](design::HoleEdit e, const char* done) {
      if (hole.kind == jobs::EditorHoleKind::TieRod) {
        message_ = "A tie rod of the layout: no edit takes it";
        return;
      }
      if (hole.kind == jobs::EditorHoleKind::Added) {
        message_ = "An added hole: Space takes it back";
        return;
      }
      design::ApplyHoleEdit(edits_, hole.id, e);
      message_ = hole.id + " " + done + "; Calculate applies it";
    };
    switch (ch) {
      case U'p':
      case U'P':
        edit(design::HoleEdit::Plug, "plugged");
        break;
      case U'r':
      case U'R':
        edit(design::HoleEdit::Remove, "removed");
        break;
      case U't':
      case U'T':
        edit(design::HoleEdit::TieRod, "made a tie rod");
        break;
      case U' ':
        if (hole.kind == jobs::EditorHoleKind::Added) {
          if (design::RemoveAddedHole(edits_, hole.at.x, hole.at.y))
            message_ = "Added hole taken back";
        } else if (hole.kind == jobs::EditorHoleKind::Tube) {
          edit(design::HoleEdit::Restore, "restored");
        }
        break;
      case U'n':
      case U'N':
        numbers_ = !numbers_;
        break;
      case U'+':
        Zoom(2);
        break;
      case U'-':
        Zoom(0.5);
        break;
      default:
        break;
    }
  }

  const jobs::EditorHolesResult& layout_;
  design::HoleEdits edits_;
  std::vector<layout::Point> points_;
  std::size_t cursor_ = 0;
  double zoom_ = 1;
  layout::Point centre_;
  bool numbers_ = false;
  std::optional<double> column_;
  std::optional<bool> columnVertical_;
  std::string message_;
};

}  // namespace

void EditHoles(Shell& shell) {
  ShellState& s = shell.state;
  const design::HoleEdits before =
      s.design.side && s.design.side->holes ? *s.design.side->holes : design::HoleEdits{};
  std::optional<jobs::EditorHolesResult> layout;
  {
    const std::optional<jobs::WorkFiles> files = ClaimWorkFiles(shell);
    if (!files) return;
    layout = jobs::LastLayoutEditorHoles(*files, before);
  }
  if (!*layout) {
    ShowNotices(shell, *layout);
    OnError(shell, layout->error, layout->step, design::CommandKind::LayoutOrOutput);
    return;
  }
  ShowNotices(shell, *layout);
  if (layout->holes.empty()) {
    MessageBox(shell.kit, 11, {{3, "The last layout has no tube holes"}}, 8);
    return;
  }
  LeaveWindowScreen(shell);
  kit::Console& console = shell.console;
  if (!console.CanShowGraphics()) {
    console.WriteRaw(std::string(output::kNoAdapterLine1) + "\r\n" + output::kNoAdapterLine2 +
                     "\r\n");
    console.WaitForKey();
    RebuildWindowScreen(shell);
    return;
  }
  HoleEditor editor(*layout, before);
  sys::Status drawn;
  for (;;) {
    gfx::Framebuffer screen;
    const std::vector<gfx::TextLine> panel = editor.Draw(screen, drawn);
    if (!drawn) break;
    if (shell.showPicture) shell.showPicture(screen, panel);
    const kit::InputEvent key = console.WaitForKey(kit::KeyWait::KeyOrResize);
    // No input can come any more: as Esc.
    if (key.kind != kit::InputEvent::Kind::Key) break;
    if (key.key == kit::Key::Resize) continue;
    if (key.key == kit::Key::F1) {
      // The help window needs the window screen; the picture comes back.
      if (shell.endPicture) shell.endPicture();
      RebuildWindowScreen(shell);
      OpenHelp(shell, kEditHolesHelpTopic);
      LeaveWindowScreen(shell);
      continue;
    }
    if (!editor.Key(key)) break;
  }
  if (shell.endPicture) shell.endPicture();
  RebuildWindowScreen(shell);
  if (editor.Edits() != before) {
    if (!s.design.side) s.design.side.emplace();
    s.design.side->holes = editor.Edits();
  }
  if (!drawn) {
    if (drawn.error() == sys::ErrorCode::Overflow) {
      MessageBox(shell.kit, 11, {{3, "Nothing to draw at this scale"}}, 8);
      return;
    }
    OnError(shell, drawn.error(), design::FailedStep::Read, design::CommandKind::LayoutOrOutput);
  }
}

}  // namespace perfo::shell
