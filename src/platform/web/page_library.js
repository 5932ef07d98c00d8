// The page's side of the web front end, linked into the module's JavaScript
// (emcc --js-library). The module calls these functions; the page's event listeners
// never call into the module: they append to YH.queue and, if the module is waiting in
// yh_wait, wake it.
var YaohengPage = {
  $YH__deps: ['$YHV'],
  $YH: {
    queue: [],
    wake: null,       // the module's wake-up while it waits in yh_wait
    timer: 0,
    box: null,        // the window box while MainWindow exists
    client: null,
    elements: {},     // control elements by unit
    kinds: {},        // UnitType by unit
    labels: {},       // by unit: the unit whose caption names it for readers
    panels: {},       // {canvas, context, ratio, live} by unit
    windowUnit: 0,
    focusUnit: 0,     // the first control of the focus order
    lastFocused: null,
    noticeOpen: false,
    // The frame the stored outer size was measured with, as the module gives it. The
    // numbers and words shared with the module are YHV's (page_vocabulary.js, written
    // at build time from the module's headers and src/ui/texts.txt).
    border: 0, titleBar: 0,
    // The platform's default user-interface font, and its faces for Chinese text.
    kFaces: '"Microsoft YaHei UI", "Microsoft YaHei", "PingFang SC", "Noto Sans CJK SC", ' +
            '"WenQuanYi Micro Hei", system-ui, sans-serif',
    kDefaultFontPx: 12,
    kLiveLines: 32,

    text: function(units, length) {
      var s = '';
      for (var i = 0; i < length; i += 4096) {
        var end = Math.min(length, i + 4096);
        var chunk = HEAPU16.subarray((units >> 1) + i, (units >> 1) + end);
        s += String.fromCharCode.apply(null, chunk);
      }
      return s;
    },
    // Copies up to `capacity` UTF-16 units of `s` to the module's memory at `units`;
    // gives the length of the whole of `s`.
    store: function(s, units, capacity) {
      var n = Math.min(capacity, s.length);
      for (var i = 0; i < n; ++i) HEAPU16[(units >> 1) + i] = s.charCodeAt(i);
      return s.length;
    },
    colour: function(c) {
      return 'rgb(' + (c & 255) + ',' + ((c >>> 8) & 255) + ',' + ((c >>> 16) & 255) + ')';
    },
    push: function(event) {
      YH.queue.push(event);
      YH.resume();
    },
    resume: function() {
      if (!YH.wake) return;
      var wake = YH.wake;
      YH.wake = null;
      clearTimeout(YH.timer);
      wake();
    },
    unitOf: function(element) {
      for (var unit in YH.elements) {
        if (YH.elements[unit] === element) return +unit;
      }
      return YH.windowUnit;
    },
    // The window keeps its layout and is scaled as a whole to fit the viewport, with a
    // margin, on narrow screens; never above its own size.
    moved: false,     // the user has dragged the window: it stays where it was put
    scale: 1,
    kMargin: 8,
    viewport: function() {
      var root = document.documentElement;
      return {width: root.clientWidth || window.innerWidth,
              height: root.clientHeight || window.innerHeight};
    },
    // Keeps the whole title bar inside the viewport (the whole window with `whole`), on
    // whole pixels.
    place: function(left, top, whole) {
      var view = YH.viewport();
      var width = YH.box.offsetWidth * YH.scale;
      var bar = (whole ? YH.box.offsetHeight : YH.titleBar + YH.border) * YH.scale;
      left = Math.min(Math.max(0, Math.round(left)), Math.max(0, Math.floor(view.width - width)));
      top = Math.min(Math.max(0, Math.round(top)), Math.max(0, Math.floor(view.height - bar)));
      YH.box.style.left = left + 'px';
      YH.box.style.top = top + 'px';
      YH.placeShare();
    },
    layout: function() {
      if (!YH.box) return;
      var view = YH.viewport();
      var width = YH.box.offsetWidth, height = YH.box.offsetHeight;
      var scale = Math.min(1, (view.width - 2 * YH.kMargin) / width,
                           (view.height - 2 * YH.kMargin) / height);
      scale = Math.max(0.1, scale);
      if (scale !== YH.scale) {
        YH.scale = scale;
        YH.box.style.transformOrigin = '0 0';
        YH.box.style.transform = scale < 1 ? 'scale(' + scale + ')' : '';
        YH.refit();
      }
      if (YH.moved) {
        YH.place(YH.box.offsetLeft, YH.box.offsetTop, true);
      } else {
        YH.place((view.width - width * scale) / 2, (view.height - height * scale) / 2);
      }
    },
    // Every panel's bitmap at the new device-pixel size, repainted by the program.
    refit: function() {
      for (var unit in YH.panels) {
        if (YH.box && YH.fitCanvas(+unit)) {
          var p = YH.panels[unit];
          YH.push([YHV.kRepaintEvent, +unit, 0, 0, p.width, p.height]);
        }
      }
    },
    // The canvas's backing store at the device pixel ratio. A new size clears it, which
    // the program hears as a repaint request for the whole panel.
    fitCanvas: function(unit) {
      var panel = YH.panels[unit];
      // The bitmap follows the window's scale too, so that the text stays sharp.
      var ratio = (window.devicePixelRatio || 1) * YH.scale;
      var width = Math.round(panel.width * ratio), height = Math.round(panel.height * ratio);
      if (panel.canvas.width === width && panel.canvas.height === height && panel.ratio === ratio) {
        return false;
      }
      panel.ratio = ratio;
      panel.canvas.width = width;
      panel.canvas.height = height;
      panel.context = panel.canvas.getContext('2d');
      panel.context.setTransform(width / panel.width, 0, 0, height / panel.height, 0, 0);
      panel.context.font = panel.font;
      panel.context.textBaseline = 'alphabetic';
      return true;
    },
    watchRatio: function() {
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      query.addEventListener('change', function() {
        YH.refit();
        YH.watchRatio();
      }, {once: true});
    },
    fontOf: function(height, weight, italic, face) {
      var px = height !== 0 ? Math.abs(height) : YH.kDefaultFontPx;
      var family = face ? '"' + face.replace(/"/g, '') + '", ' + YH.kFaces : YH.kFaces;
      return (italic ? 'italic ' : '') + (weight > 0 ? weight : 400) + ' ' + px + 'px ' + family;
    },
    // A line for the live region. Lines drawn close together (the score, the red line and
    // the comment come in one task) are added one at a time, kLineGap ms apart: Orca on
    // Chromium spoke lines added at once, or 20 ms apart, out of order; 150 ms apart, in
    // order. The canvas shows them at once. A timer runs only while a line waits, so a
    // line that comes after the gap costs the page no task of its own.
    kLineGap: 150,
    tell: function(panel, text) {
      panel.untold.push(text);
      if (panel.telling) return;
      var wait = panel.toldAt + YH.kLineGap - performance.now();
      if (wait > 0) {
        panel.telling = setTimeout(function() { YH.tellNext(panel); }, Math.ceil(wait));
      } else {
        YH.tellNext(panel);
      }
    },
    tellNext: function(panel) {
      panel.telling = 0;
      // A panel filled since has dropped what waited.
      if (panel.untold.length === 0) return;
      var line = document.createElement('div');
      line.textContent = panel.untold.shift();
      panel.live.appendChild(line);
      while (panel.live.childElementCount > YH.kLiveLines) panel.live.firstElementChild.remove();
      panel.toldAt = performance.now();
      if (panel.untold.length > 0) {
        panel.telling = setTimeout(function() { YH.tellNext(panel); }, YH.kLineGap);
      }
    },
    // The share control beside the window, shown once a run has ended.
    share: null,
    placeShare: function() {
      if (!YH.share || !YH.box) return;
      var view = YH.viewport();
      var width = YH.box.offsetWidth * YH.scale, height = YH.box.offsetHeight * YH.scale;
      var below = YH.box.offsetTop + height + YH.kMargin;
      var own = YH.share.offsetHeight || 24;
      var top = below + own <= view.height ? below : Math.max(0, YH.box.offsetTop - own - YH.kMargin);
      YH.share.style.top = Math.round(top) + 'px';
      YH.share.style.left = Math.round(YH.box.offsetLeft + width / 2) + 'px';
    },
    runEnded: function() {
      if (!YH.share || !YH.share.hidden) return;
      for (var unit in YH.panels) {
        if (YH.panels[unit].live.childElementCount > 0) {
          YH.share.hidden = false;
          YH.placeShare();
          return;
        }
      }
    },
    // The window as it stands, drawn on a canvas at the device pixel ratio: its frame,
    // title bar, controls and the panel's own bitmap.
    picture: function() {
      var box = YH.box, ratio = window.devicePixelRatio || 1;
      var width = box.offsetWidth, height = box.offsetHeight, b = YH.border;
      var canvas = document.createElement('canvas');
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
      var g = canvas.getContext('2d');
      g.scale(ratio, ratio);
      g.fillStyle = '#d4d0c8';
      g.fillRect(0, 0, width, height);
      g.fillStyle = '#e8e6e0';
      g.fillRect(0, 0, width, b);
      g.fillRect(0, 0, b, height);
      g.fillStyle = '#404040';
      g.fillRect(0, height - b, width, b);
      g.fillRect(width - b, 0, b, height);
      var bar = box.querySelector('.title-bar');
      var gradient = g.createLinearGradient(b, 0, width - b, 0);
      gradient.addColorStop(0, '#0a246a');
      gradient.addColorStop(1, '#3a6ea5');
      g.fillStyle = gradient;
      g.fillRect(b, b, width - 2 * b, YH.titleBar);
      var middle = b + YH.titleBar / 2;
      var icon = bar.querySelector('.icon');
      if (icon.complete && icon.naturalWidth) g.drawImage(icon, b + 2, middle - 8, 16, 16);
      var caption = bar.querySelector('.title');
      g.font = getComputedStyle(caption).font;
      g.fillStyle = 'white';
      g.textBaseline = 'middle';
      g.fillText(caption.textContent, b + 22, middle);
      var close = bar.querySelector('.close-box');
      var cx = b + close.offsetLeft, cy = b + close.offsetTop;
      YH.bevel(g, cx, cy, close.offsetWidth, close.offsetHeight, '#d4d0c8');
      g.fillStyle = 'black';
      g.font = 'bold 11px sans-serif';
      g.textAlign = 'center';
      g.fillText('\u2715', cx + close.offsetWidth / 2, cy + close.offsetHeight / 2);
      g.textAlign = 'start';
      var client = YH.client, x0 = b + client.offsetLeft, y0 = b + client.offsetTop;
      g.fillStyle = client.style.background;
      g.fillRect(x0, y0, client.offsetWidth, client.offsetHeight);
      for (var unit in YH.elements) {
        var e = YH.elements[unit], kind = YH.kinds[unit];
        var x = x0 + e.offsetLeft, y = y0 + e.offsetTop, w = e.offsetWidth, h = e.offsetHeight;
        var style = getComputedStyle(e);
        g.save();
        g.beginPath();
        g.rect(x, y, w, h);
        g.clip();
        if (kind === YHV.kDrawPanel) {
          g.drawImage(e, x, y, w, h);
        } else {
          if (kind === YHV.kEditBox) {
            g.fillStyle = style.backgroundColor;
            g.fillRect(x, y, w, h);
            g.strokeStyle = 'black';
            g.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1);
          } else if (kind === YHV.kButton) {
            YH.bevel(g, x, y, w, h, style.backgroundColor);
          }
          g.font = style.font;
          g.fillStyle = style.color;
          g.textBaseline = 'middle';
          var text = kind === YHV.kEditBox ? e.value : e.textContent;
          if (kind === YHV.kButton) {
            g.textAlign = 'center';
            g.fillText(text, x + w / 2, y + h / 2);
          } else {
            g.fillText(text, x + (kind === YHV.kEditBox ? 4 : 0), y + h / 2);
          }
        }
        g.restore();
      }
      return canvas;
    },
    bevel: function(g, x, y, w, h, face) {
      g.fillStyle = face;
      g.fillRect(x, y, w, h);
      g.fillStyle = 'white';
      g.fillRect(x, y, w, 1);
      g.fillRect(x, y, 1, h);
      g.fillStyle = '#404040';
      g.fillRect(x, y + h - 1, w, 1);
      g.fillRect(x + w - 1, y, 1, h);
    },
    // Hands the picture to the system's share sheet where the browser has one for files,
    // else saves it. Nothing leaves the browser but through the user's own choice.
    sharePicture: function() {
      if (!YH.box) return;
      YH.picture().toBlob(function(blob) {
        var name = document.title + '.png';
        var file = typeof File === 'function' ? new File([blob], name, {type: 'image/png'}) : null;
        if (file && navigator.canShare && navigator.canShare({files: [file]})) {
          navigator.share({files: [file], title: document.title}).catch(function() {});
          return;
        }
        var link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
      }, 'image/png');
    },
    // The name of a link ?name=..., put in the box and never run by itself.
    linkedName: function() {
      try {
        return new URLSearchParams(location.search).get('name');
      } catch (e) {
        return null;
      }
    },
    onKeyDown: function(event) {
      if (!YH.box || YH.noticeOpen || event.isComposing || event.keyCode === 229) return;
      var key = YHV.kKeys[event.key];
      if (!key) return;
      // The window's keys go to the program's key table, not to the browser.
      event.preventDefault();
      YH.push([YHV.kKeyEvent, YH.unitOf(document.activeElement), key, event.shiftKey ? 1 : 0,
               event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0]);
    },
    // A text input can hold no line break: the browser turns those of a pasted text into
    // spaces. The program's box is a single-line edit box, which keeps a pasted text up
    // to its first line feed (a carriage return right before it goes too) and keeps
    // every other character, a lone carriage return included. The input holds such a
    // carriage return as a noncharacter, kStandInCR, which the program reads as one; one
    // in the pasted text itself becomes another, kStandInOther, read as the same "?".
    kStandInCR: '\uFDD0', kStandInOther: '\uFDD1',
    firstLine: function(text) {
      var cut = text.indexOf('\n');
      if (cut > 0 && text[cut - 1] === '\r') cut--;
      if (cut >= 0) text = text.slice(0, cut);
      return text.split(YH.kStandInCR).join(YH.kStandInOther).split('\r').join(YH.kStandInCR);
    },
    onPaste: function(event) {
      if (!event.clipboardData) return;
      event.preventDefault();
      var kept = YH.firstLine(event.clipboardData.getData('text/plain'));
      var edit = event.target;
      // As typing would: replaces the selection, and can be undone. Nothing kept still
      // removes the selection.
      if (kept === '' && edit.selectionStart === edit.selectionEnd) return;
      if (!document.execCommand(kept === '' ? 'delete' : 'insertText', false, kept)) {
        edit.setRangeText(kept, edit.selectionStart, edit.selectionEnd, 'end');
        edit.dispatchEvent(new Event('input', {bubbles: true}));
      }
    },
    editText: function(id) {
      var edit = YH.elements[id];
      return edit ? edit.value.split(YH.kStandInCR).join('\r') : '';
    },
    onMouseDown: function(event) {
      // Only the edit box and the button take the focus; a click anywhere else on the
      // window (panel, label, title bar) or beside it leaves the focus where it is.
      if (!YH.box || YH.noticeOpen) return;
      var target = event.target;
      for (var unit in YH.elements) {
        var kind = YH.kinds[unit];
        if ((kind === YHV.kEditBox || kind === YHV.kButton) && YH.elements[unit].contains(target)) {
          return;
        }
      }
      event.preventDefault();
    },
  },

  yh_create_window__deps: ['$YH'],
  yh_create_window: function(id, title, titleLength, outerWidth, outerHeight, background,
                             frameBorder, frameTitleBar) {
    var root = document.getElementById('yaoheng');
    if (!root) return 0;
    YH.border = frameBorder;
    YH.titleBar = frameTitleBar;
    var box = document.createElement('div');
    box.className = 'window';
    box.setAttribute('role', 'group');
    box.style.width = outerWidth + 'px';
    box.style.height = outerHeight + 'px';
    box.style.visibility = 'hidden';
    var titleText = YH.text(title, titleLength);
    var bar = document.createElement('div');
    bar.className = 'title-bar';
    bar.style.height = YH.titleBar + 'px';
    var icon = document.createElement('img');
    icon.className = 'icon';
    icon.alt = '';
    var link = document.querySelector('link[rel=icon]');
    if (link) icon.src = link.href;
    var caption = document.createElement('span');
    caption.className = 'title';
    caption.id = 'yaoheng-title';
    caption.textContent = titleText;
    var close = document.createElement('div');
    close.className = 'close-box';
    close.setAttribute('role', 'button');
    close.setAttribute('aria-label', YHV.kTexts.closeBox);
    close.title = YHV.kTexts.closeBox;
    close.addEventListener('click', function() { YH.push([YHV.kCloseEvent]); });
    bar.append(icon, caption, close);
    // Dragging the title bar moves the window, on whole pixels.
    bar.addEventListener('pointerdown', function(event) {
      if (event.button !== 0 || close.contains(event.target)) return;
      var startX = event.clientX - box.offsetLeft, startY = event.clientY - box.offsetTop;
      bar.setPointerCapture(event.pointerId);
      var move = function(moveEvent) {
        YH.moved = true;
        YH.place(moveEvent.clientX - startX, moveEvent.clientY - startY);
      };
      bar.addEventListener('pointermove', move);
      bar.addEventListener('lostpointercapture', function() {
        bar.removeEventListener('pointermove', move);
      }, {once: true});
    });
    var client = document.createElement('div');
    client.className = 'client';
    // Inside the box's 3-pixel border, below the title bar.
    box.style.borderWidth = YH.border + 'px';
    client.style.left = '0px';
    client.style.top = YH.titleBar + 'px';
    client.style.width = (outerWidth - 2 * YH.border) + 'px';
    client.style.height = (outerHeight - 2 * YH.border - YH.titleBar) + 'px';
    client.style.background = YH.colour(background);
    box.setAttribute('aria-labelledby', caption.id);
    box.append(bar, client);
    box.addEventListener('mousedown', YH.onMouseDown);
    var share = document.createElement('button');
    share.type = 'button';
    share.className = 'share';
    share.textContent = '分享结果';
    share.hidden = true;
    share.addEventListener('click', YH.sharePicture);
    root.replaceChildren(box, share);
    YH.share = share;
    YH.box = box;
    YH.client = client;
    YH.windowUnit = id;
    document.title = titleText;
    document.addEventListener('keydown', YH.onKeyDown, true);
    document.addEventListener('mousedown', function(event) {
      if (YH.box && !YH.box.contains(event.target)) YH.onMouseDown(event);
    });
    window.addEventListener('resize', YH.layout);
    window.addEventListener('focus', function() {
      // Back from another window: the control that had the focus gets it again.
      if (YH.box && document.activeElement === document.body) {
        var again = YH.lastFocused && YH.box.contains(YH.lastFocused) ? YH.lastFocused
                                                                       : YH.elements[YH.focusUnit];
        if (again) again.focus();
      }
    });
    box.addEventListener('focusin', function(event) { YH.lastFocused = event.target; });
    return 1;
  },

  yh_create_control__deps: ['$YH'],
  yh_create_control: function(control) {
    var f = HEAP32.subarray(control >> 2, (control >> 2) + YHV.kControlFields), c = YHV.kControl;
    var kind = f[c.kind], id = f[c.id] >>> 0, left = f[c.left], top = f[c.top];
    var width = f[c.width], height = f[c.height], textColour = f[c.text_colour] >>> 0;
    var backColour = f[c.back_colour] >>> 0, underline = f[c.underline];
    var strikeOut = f[c.strike_out], stacking = f[c.stacking], labelledBy = f[c.labelled_by] >>> 0;
    var caption = f[c.caption], captionLength = f[c.caption_length];
    var fontHeight = f[c.font_height], fontWeight = f[c.font_weight], italic = f[c.italic];
    var face = f[c.face], faceLength = f[c.face_length];
    if (!YH.client) return 0;
    var text = YH.text(caption, captionLength);
    var font = YH.fontOf(fontHeight, fontWeight, italic, YH.text(face, faceLength));
    var element;
    switch (kind) {
      case YHV.kEditBox:
        element = document.createElement('input');
        element.type = 'text';
        element.value = text;
        // A name is typed as it is: no capital, correction or suggestion of the system's.
        element.spellcheck = false;
        element.autocomplete = 'off';
        element.setAttribute('autocapitalize', 'off');
        element.setAttribute('autocorrect', 'off');
        element.addEventListener('paste', YH.onPaste);
        element.style.color = YH.colour(textColour);
        element.style.background = backColour === YHV.kDefaultColour ? 'white' : YH.colour(backColour);
        break;
      case YHV.kTransLabel:
        element = document.createElement('span');
        element.className = 'label';
        element.textContent = text;
        element.style.color = YH.colour(textColour);
        break;
      case YHV.kDrawPanel:
        element = document.createElement('canvas');
        element.className = 'panel';
        element.setAttribute('aria-hidden', 'true');
        var live = document.createElement('div');
        live.className = 'live';
        live.setAttribute('aria-live', 'polite');
        live.setAttribute('aria-relevant', 'additions');
        YH.panels[id] = {canvas: element, width: width, height: height, font: font, live: live,
                         telling: 0, untold: [], toldAt: -Infinity};
        YH.client.appendChild(live);
        break;
      case YHV.kButton:
        element = document.createElement('button');
        element.type = 'button';
        element.textContent = text;
        element.addEventListener('click', function() { YH.push([YHV.kClickEvent, id]); });
        break;
      default:
        return 0;
    }
    element.id = 'unit-' + (id >>> 0).toString(16);
    element.style.left = left + 'px';
    element.style.top = top + 'px';
    element.style.width = width + 'px';
    element.style.height = height + 'px';
    element.style.font = font;
    element.style.textDecoration =
        (underline ? 'underline ' : '') + (strikeOut ? 'line-through' : '');
    element.style.zIndex = stacking;
    element.style.visibility = 'hidden';
    YH.elements[id] = element;
    YH.kinds[id] = kind;
    YH.client.appendChild(element);
    if (kind === YHV.kDrawPanel) YH.fitCanvas(id);
    // The control whose caption names this one for assistive technology, as the
    // description links them; no <label>, whose click would move the focus. The controls
    // are built in any order: the link is made when the second of the two comes.
    if (labelledBy) YH.labels[id] = labelledBy;
    for (var named in YH.labels) {
      var by = YH.elements[YH.labels[named]];
      if (YH.elements[named] && by) YH.elements[named].setAttribute('aria-labelledby', by.id);
    }
    return 1;
  },

  yh_show_window__deps: ['$YH'],
  yh_show_window: function(focus) {
    if (!YH.box) return;
    for (var unit in YH.elements) YH.elements[unit].style.visibility = '';
    YH.box.style.visibility = '';
    YH.layout();
    var linked = YH.linkedName();
    for (var edit in YH.elements) {
      if (linked !== null && YH.kinds[edit] === YHV.kEditBox) YH.elements[edit].value = linked;
    }
    YH.focusUnit = focus;
    if (YH.elements[focus]) YH.elements[focus].focus();
    YH.watchRatio();
    // The panel's first paint.
    for (var panel in YH.panels) {
      YH.queue.push([YHV.kRepaintEvent, +panel, 0, 0, YH.panels[panel].width,
                     YH.panels[panel].height]);
    }
    document.body.dataset.state = 'running';
    performance.mark('yaoheng-ready');
  },

  yh_remove_window__deps: ['$YH'],
  yh_remove_window: function() {
    if (!YH.box) return;
    YH.box.remove();
    if (YH.share) YH.share.remove();
    YH.share = null;
    YH.box = null;
    YH.client = null;
    YH.elements = {};
    YH.kinds = {};
    YH.labels = {};
    YH.panels = {};
    YH.lastFocused = null;
    document.body.dataset.state = 'closed';
  },

  yh_focus__deps: ['$YH'],
  yh_focus: function(id) {
    if (YH.elements[id]) YH.elements[id].focus();
  },

  yh_edit_length__deps: ['$YH'],
  yh_edit_length: function(id) {
    return YH.editText(id).length;
  },

  yh_edit_copy__deps: ['$YH'],
  yh_edit_copy: function(id, units, length) {
    YH.store(YH.editText(id), units, length);
  },

  yh_panel_size__deps: ['$YH'],
  yh_panel_size: function(id, out) {
    var panel = YH.panels[id];
    HEAP32[out >> 2] = panel ? panel.width : 0;
    HEAP32[(out >> 2) + 1] = panel ? panel.height : 0;
  },

  yh_fill_rect__deps: ['$YH'],
  yh_fill_rect: function(id, left, top, right, bottom, colour) {
    var panel = YH.panels[id];
    if (!panel || right <= left || bottom <= top) return;
    panel.context.fillStyle = YH.colour(colour);
    panel.context.fillRect(left, top, right - left, bottom - top);
    // The whole panel filled: what the live region told is gone from the panel too.
    if (left <= 0 && top <= 0 && right >= panel.width && bottom >= panel.height) {
      panel.live.replaceChildren();
      panel.untold = [];
    }
  },

  yh_measure_text__deps: ['$YH'],
  yh_measure_text: function(id, text, length, out) {
    var panel = YH.panels[id];
    var width = 0, height = 0;
    if (panel) {
      var metrics = panel.context.measureText(YH.text(text, length));
      width = Math.ceil(metrics.width);
      height = Math.ceil(metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent);
    }
    HEAP32[out >> 2] = width;
    HEAP32[(out >> 2) + 1] = height;
  },

  yh_draw_text__deps: ['$YH'],
  yh_draw_text: function(id, x, y, text, length, colour) {
    var panel = YH.panels[id];
    if (!panel) return;
    var s = YH.text(text, length);
    var context = panel.context;
    var metrics = context.measureText(s);
    context.fillStyle = YH.colour(colour);
    context.fillText(s, x, y + Math.round(metrics.fontBoundingBoxAscent));
    YH.tell(panel, s);
  },

  yh_queue_length__deps: ['$YH'],
  yh_queue_length: function() { return YH.queue.length; },

  yh_take_event__deps: ['$YH'],
  yh_take_event: function(fields) {
    var event = YH.queue.shift();
    if (!event) return 0;
    for (var i = 0; i < 7; ++i) HEAP32[(fields >> 2) + i] = event[i] | 0;
    return event[0];
  },

  yh_wait__deps: ['$YH'],
  yh_wait: function(timeout) {
    return Asyncify.handleSleep(function(wakeUp) {
      if (YH.queue.length > 0) {
        wakeUp();
        return;
      }
      YH.wake = wakeUp;
      // Waiting with no pause pending: any run has ended.
      if (timeout < 0) YH.runEnded();
      if (timeout >= 0) YH.timer = setTimeout(YH.resume, timeout);
    });
  },

  yh_show_notice__deps: ['$YH'],
  yh_show_notice: function(title, titleLength, text, textLength) {
    var titleText = YH.text(title, titleLength);
    var body = YH.text(text, textLength).replace(/\r\n/g, '\n');
    return Asyncify.handleSleep(function(wakeUp) {
      var dialog = document.createElement('dialog');
      dialog.className = 'notice';
      dialog.setAttribute('role', 'alertdialog');
      dialog.setAttribute('aria-labelledby', 'notice-title');
      dialog.setAttribute('aria-describedby', 'notice-text');
      var heading = document.createElement('div');
      heading.className = 'title-bar';
      var caption = document.createElement('span');
      caption.className = 'title';
      caption.id = 'notice-title';
      caption.textContent = titleText;
      heading.appendChild(caption);
      var content = document.createElement('div');
      content.className = 'notice-body';
      var icon = document.createElement('span');
      icon.className = 'error-icon';
      icon.setAttribute('aria-hidden', 'true');
      var message = document.createElement('p');
      message.id = 'notice-text';
      message.textContent = body;
      content.append(icon, message);
      var form = document.createElement('form');
      form.method = 'dialog';
      var ok = document.createElement('button');
      ok.textContent = YHV.kTexts.noticeButton;
      ok.value = 'ok';
      form.appendChild(ok);
      dialog.append(heading, content, form);
      document.body.appendChild(dialog);
      dialog.addEventListener('close', function() {
        dialog.remove();
        YH.noticeOpen = false;
        wakeUp();
      });
      YH.noticeOpen = true;
      dialog.showModal();
      ok.focus();
    });
  },

  yh_end__deps: ['$YH'],
  yh_end: function(status) {
    var root = document.getElementById('yaoheng');
    var ended = document.createElement('section');
    ended.className = 'ended';
    // Told through the button that takes the focus, which describes it: a status region
    // inserted with its text was not read by Orca on Firefox, and read twice on Chromium
    // while its <output> was a live region too.
    var line = document.createElement('p');
    line.id = 'ended-line';
    line.textContent = document.title + ' ' + YHV.kTexts.ended;
    var code = document.createElement('p');
    code.id = 'ended-status';
    code.textContent = YHV.kTexts.exitStatus;
    var value = document.createElement('span');
    value.className = 'exit-status';
    value.textContent = String(status);
    code.appendChild(value);
    var again = document.createElement('button');
    again.type = 'button';
    again.textContent = YHV.kTexts.restart;
    again.setAttribute('aria-describedby', 'ended-line ended-status');
    again.addEventListener('click', function() { location.reload(); });
    ended.append(line, code, again);
    if (root) {
      root.replaceChildren(ended);
    } else {
      document.body.appendChild(ended);
    }
    document.body.dataset.state = 'ended';
    document.body.dataset.exitStatus = String(status);
    again.focus();
    // The program has ended: the module is never woken again.
    return Asyncify.handleSleep(function() {});
  },

  yh_page_path__deps: ['$YH'],
  yh_page_path: function(units, capacity) { return YH.store(location.pathname, units, capacity); },

};

mergeInto(LibraryManager.library, YaohengPage);
