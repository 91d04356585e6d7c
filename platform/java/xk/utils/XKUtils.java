// The app's Java side, as a desktop would answer it.
//
// The native library calls the three static methods below with a numbered action and one argument
// string (two of them answer later through the native method cppcallback, one answers a string at
// once). Every call is recorded in order, so a test can read back the exact wire strings, and a test
// can deliver an answer (code, text, type) as the app's Java side would.
//
// Contents: calls from the native library | the record | answers | configuration | actions |
// files (outbox, album, e-mail) | helpers.
//
// What the desktop does with each action:
//   links (1), e-mails (2, written as .eml) and shared pictures (8) go to <root>/outbox;
//   the photo album is <root>/album (5 answers it; 30 with OPEN_ALBUM picks its first picture);
//   the temporary folder is <root>/tmp/ (40);
//   full-screen ads (31, 42, 135) answer type 119 at once and 120 after the ad duration, with the
//   request's argument as text; the more-games dialog (25) answers 68, then 69; the offer wall (92)
//   answers 91 with code 0; the feed list answers 141 (139) and 142 (140); a permission request
//   (6001) answers 6002 with "Y"; the back and menu key (16) answer type 16 (leave the app) unless
//   switched off with setQuitOnBack(false);
//   string queries answer desktop values (store "Google", channel "GOOGLE_PLAY", version "1.0.0",
//   device "Desktop", network "Y", banner "{640,100}", ...); setAnswer overrides any of them.
// Answers to a request with a callback have type 0 (the native side hands them to its pending
// callback): message boxes (3, 27) answer the configured choice as the code (0 = first button) with
// the request id as text; the album (30) answers code 0 with the picture's path, or code 1 and ""
// when there is nothing to pick (the camera always: a desktop has none); voice recording (45)
// answers code 1 (no microphone), playing the last recording (47) code 0, a video (90) code 0 with
// its file once "played".
package xk.utils;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Base64;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.atomic.AtomicInteger;

public final class XKUtils {
    private XKUtils() {}

    /** The answer types that the native side handles itself. */
    public static final int ANSWER_CALLBACK = 0;
    public static final int ANSWER_END_APP = 16;
    public static final int ANSWER_MORE_GAME_SHOW = 68;
    public static final int ANSWER_MORE_GAME_CLOSE = 69;
    public static final int ANSWER_OFFERWALL = 91;
    public static final int ANSWER_AD_STARTED = 119;
    public static final int ANSWER_AD_CLOSED = 120;
    public static final int ANSWER_FEED_SHOWN = 141;
    public static final int ANSWER_FEED_HIDDEN = 142;
    public static final int ANSWER_PERMISSION = 6002;

    // ------------------------------------------------------------------------------------------
    // Calls from the native library

    public static void cpp_actionvoid(int action, String arg) {
        record("cpp_actionvoid", action, -1, arg);
        try {
            onVoid(action, arg == null ? "" : arg);
        } catch (RuntimeException e) {
            System.err.println("XKUtils: action " + action + " failed: " + e);
        }
    }

    public static void cpp_actionvoid_callback(int action, int requestId, String arg) {
        record("cpp_actionvoid_callback", action, requestId, arg);
        try {
            onCallback(action, requestId, arg == null ? "" : arg);
        } catch (RuntimeException e) {
            System.err.println("XKUtils: action " + action + " failed: " + e);
        }
    }

    public static String cpp_action_retstring(int action, String arg) {
        record("cpp_action_retstring", action, -1, arg);
        String override;
        synchronized (XKUtils.class) {
            override = s_answers.get(action);
        }
        if (override != null) return override;
        try {
            return onString(action, arg == null ? "" : arg);
        } catch (RuntimeException e) {
            System.err.println("XKUtils: action " + action + " failed: " + e);
            return "";
        }
    }

    /** Bound by the native library when it starts the JVM. */
    public static native void cppcallback(int code, String text, int type);

    // ------------------------------------------------------------------------------------------
    // The record: every call, in order. Methods without a request id record -1.

    private static final class Call {
        final String method;
        final int action;
        final int requestId;
        final String argument;

        Call(String method, int action, int requestId, String argument) {
            this.method = method;
            this.action = action;
            this.requestId = requestId;
            this.argument = argument;
        }
    }

    private static final List<Call> s_calls = new ArrayList<>();

    private static synchronized void record(String method, int action, int requestId, String arg) {
        s_calls.add(new Call(method, action, requestId, arg));
    }

    public static synchronized int recordCount() { return s_calls.size(); }

    public static synchronized String recordMethod(int i) { return at(i) == null ? "" : at(i).method; }

    public static synchronized int recordAction(int i) { return at(i) == null ? -1 : at(i).action; }

    public static synchronized int recordRequestId(int i) { return at(i) == null ? -1 : at(i).requestId; }

    /** The argument as received; null when the native side sent null. */
    public static synchronized String recordArgument(int i) { return at(i) == null ? null : at(i).argument; }

    public static synchronized boolean recordArgumentIsNull(int i) { return at(i) == null || at(i).argument == null; }

    public static synchronized void clearRecord() { s_calls.clear(); }

    private static Call at(int i) { return i >= 0 && i < s_calls.size() ? s_calls.get(i) : null; }

    // ------------------------------------------------------------------------------------------
    // Answers

    private static final AtomicInteger s_pending = new AtomicInteger();

    /** Delivers an answer as the app's Java side does: through the native entry point, on this thread. */
    public static void deliverAnswer(int code, String text, int type) {
        try {
            cppcallback(code, text, type);
        } catch (UnsatisfiedLinkError e) {
            System.err.println("XKUtils: no native library to answer " + code + "/" + type + ": " + e);
        }
    }

    /** A delayed answer waiting for the virtual clock. */
    private static final class Due {
        final long atMs;
        final int code;
        final String text;
        final int type;

        Due(long atMs, int code, String text, int type) {
            this.atMs = atMs;
            this.code = code;
            this.text = text;
            this.type = type;
        }
    }

    private static boolean s_virtualTime = false;
    private static long s_virtualNowMs = 0;
    private static final List<Due> s_due = new ArrayList<>();

    /**
     * Times delayed answers on the caller's clock instead of real sleeps (headless runs on a
     * virtual clock): they are delivered by advanceTime, on its thread, in the order they fall due.
     */
    public static synchronized void useVirtualTime(boolean on, long nowMs) {
        s_virtualTime = on;
        s_virtualNowMs = nowMs;
    }

    /** Moves the virtual clock to nowMs and delivers every delayed answer due by then. */
    public static void advanceTime(long nowMs) {
        for (;;) {
            Due next = null;
            synchronized (XKUtils.class) {
                s_virtualNowMs = Math.max(s_virtualNowMs, nowMs);
                for (Due d : s_due)
                    if (d.atMs <= s_virtualNowMs && (next == null || d.atMs < next.atMs)) next = d;
                if (next == null) return;
                s_due.remove(next);
            }
            deliverAnswer(next.code, next.text, next.type);
            s_pending.decrementAndGet();
        }
    }

    /** Delivers an answer from another thread after delayMs milliseconds. */
    public static void deliverAnswerLater(int code, String text, int type, long delayMs) {
        s_pending.incrementAndGet();
        synchronized (XKUtils.class) {
            if (s_virtualTime) {
                s_due.add(new Due(s_virtualNowMs + Math.max(0, delayMs), code, text, type));
                return;
            }
        }
        Thread t = new Thread(() -> {
            try {
                if (delayMs > 0) Thread.sleep(delayMs);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            deliverAnswer(code, text, type);
            s_pending.decrementAndGet();
        }, "XKUtils-answer");
        t.setDaemon(true);
        t.start();
    }

    /** Answers scheduled with a delay that have not been delivered yet. */
    public static int pendingAnswers() { return s_pending.get(); }

    // ------------------------------------------------------------------------------------------
    // Configuration

    private static String s_root = System.getProperty("xk.utils.root",
            new File(System.getProperty("java.io.tmpdir"), "pemmy-xkutils").getPath());
    private static int s_messageChoice = 0;
    private static long s_adDurationMs = 1500;
    private static boolean s_quitOnBack = true;
    private static boolean s_bannerVisible = false;
    private static final Map<Integer, String> s_answers = new HashMap<>();
    private static int s_fileCounter = 0;

    public static synchronized void setRootFolder(String folder) { s_root = folder; }

    public static synchronized String getRootFolder() { return s_root; }

    /** The button that message boxes answer with (0 = the first). */
    public static synchronized void setMessageChoice(int choice) { s_messageChoice = Math.max(0, choice); }

    public static synchronized void setAdDurationMs(long ms) { s_adDurationMs = Math.max(0, ms); }

    public static synchronized void setQuitOnBack(boolean quit) { s_quitOnBack = quit; }

    /** Makes a string action answer `value` (null restores the desktop answer). */
    public static synchronized void setAnswer(int action, String value) {
        if (value == null) s_answers.remove(action);
        else s_answers.put(action, value);
    }

    /** Back to the desktop defaults (the record is kept). */
    public static synchronized void resetConfiguration() {
        s_messageChoice = 0;
        s_adDurationMs = 1500;
        s_quitOnBack = true;
        s_bannerVisible = false;
        s_answers.clear();
    }

    // ------------------------------------------------------------------------------------------
    // Actions

    private static void onVoid(int action, String arg) {
        switch (action) {
        case 1: writeLink(arg); break;
        case 2: writeMail(arg); break;
        case 8: writeShare(arg); break;
        case 12: setBanner(true); break;
        case 13: setBanner(false); break;
        case 16:
            boolean quit;
            synchronized (XKUtils.class) { quit = s_quitOnBack; }
            if (quit) deliverAnswer(0, "", ANSWER_END_APP);
            break;
        case 25: showMoreGameDialog(); break;
        case 31: showFullScreenAd(arg); break;
        case 42: showFullScreenAd(""); break;
        case 135: showFullScreenAd(""); break;
        case 92: deliverAnswer(0, "", ANSWER_OFFERWALL); break;
        case 139: deliverAnswer(0, "", ANSWER_FEED_SHOWN); break;
        case 140: deliverAnswer(0, "", ANSWER_FEED_HIDDEN); break;
        case 6001: deliverAnswer(0, "Y", ANSWER_PERMISSION); break;
        default: break; // everything else only needs recording on a desktop
        }
    }

    private static void onCallback(int action, int requestId, String arg) {
        switch (action) {
        case 3: answerMessage(requestId, 2); break;
        case 27: answerMessage(requestId, Math.max(1, arg.split("\\|", -1).length - 2)); break;
        case 7: System.err.println("XKUtils message: " + arg); break; // no answer is expected
        case 30: answerPicture(arg); break;
        case 45: deliverAnswer(1, "", ANSWER_CALLBACK); break;
        case 47: deliverAnswer(0, "", ANSWER_CALLBACK); break;
        case 90: deliverAnswer(0, field(arg, 0), ANSWER_CALLBACK); break;
        default: break;
        }
    }

    private static String onString(int action, String arg) {
        switch (action) {
        case 5: return folder("album").getPath();
        case 18: return "1.0.0";
        case 28: return listFolder(arg);
        case 32: return "0";
        case 33: return "Desktop";
        case 36:
        case 57:
            synchronized (XKUtils.class) { return s_bannerVisible ? "Y" : "N"; }
        case 40: return folder("tmp").getPath() + File.separator;
        case 64: return "Y";
        case 78: return "Google";
        case 79: return "1";
        case 80: return Long.toString(uptimeSeconds());
        case 93: return "1";
        case 102: return "{640,100}";
        case 104: return "Y";
        case 106: return System.getProperty("os.name", "Linux") + " " + System.getProperty("os.version", "");
        case 107: return "Desktop";
        case 114: return arg;
        case 118: return "1";
        case 126: return "GOOGLE_PLAY";
        case 136: return "N";
        case 6000: return "Y";
        default: return "";
        }
    }

    private static synchronized void setBanner(boolean visible) { s_bannerVisible = visible; }

    private static void showFullScreenAd(String text) {
        long ms;
        synchronized (XKUtils.class) { ms = s_adDurationMs; }
        deliverAnswer(0, text, ANSWER_AD_STARTED);
        deliverAnswerLater(0, text, ANSWER_AD_CLOSED, ms);
    }

    private static void showMoreGameDialog() {
        long ms;
        synchronized (XKUtils.class) { ms = s_adDurationMs; }
        deliverAnswer(0, "", ANSWER_MORE_GAME_SHOW);
        deliverAnswerLater(0, "", ANSWER_MORE_GAME_CLOSE, ms);
    }

    private static void answerMessage(int requestId, int buttons) {
        int choice;
        synchronized (XKUtils.class) { choice = Math.min(s_messageChoice, buttons - 1); }
        deliverAnswer(choice, Integer.toString(requestId), ANSWER_CALLBACK);
    }

    // text|f1|f2|f3|f4|f5|extra; extra "OPEN_ALBUM,<flag>" picks from the album.
    private static void answerPicture(String arg) {
        if (field(arg, 6).startsWith("OPEN_ALBUM,")) {
            File[] pictures = folder("album").listFiles(f -> f.isFile() && isPicture(f.getName()));
            if (pictures != null && pictures.length > 0) {
                Arrays.sort(pictures);
                deliverAnswer(0, pictures[0].getPath(), ANSWER_CALLBACK);
                return;
            }
        }
        deliverAnswer(1, "", ANSWER_CALLBACK);
    }

    // ------------------------------------------------------------------------------------------
    // Files

    private static File folder(String name) {
        File f = new File(getRootFolder(), name);
        if (!f.isDirectory() && !f.mkdirs()) System.err.println("XKUtils: cannot create " + f);
        return f;
    }

    // A fresh file name in the outbox; names come from a counter, never from the request.
    private static synchronized File outboxFile(String prefix, String extension) {
        File box = folder("outbox");
        File f;
        do {
            ++s_fileCounter;
            f = new File(box, String.format("%s-%04d%s", prefix, s_fileCounter, extension));
        } while (f.exists());
        return f;
    }

    private static void writeText(File f, String text) {
        try {
            Files.write(f.toPath(), text.getBytes(StandardCharsets.UTF_8));
        } catch (IOException e) {
            System.err.println("XKUtils: cannot write " + f + ": " + e);
        }
    }

    // url, or url followed by the marker "|||1" (open inside the app; a desktop has one browser).
    private static void writeLink(String arg) {
        String url = arg.endsWith("|||1") ? arg.substring(0, arg.length() - 4) : arg;
        writeText(outboxFile("link", ".url"), "[InternetShortcut]\r\nURL=" + oneLine(url) + "\r\n");
    }

    // to|subject|body|attachment (missing fields are empty).
    private static void writeMail(String arg) {
        String to = oneLine(field(arg, 0));
        String subject = field(arg, 1);
        String body = field(arg, 2);
        String attachment = field(arg, 3);
        StringBuilder m = new StringBuilder();
        m.append("To: ").append(to).append("\r\n");
        m.append("Subject: ").append(encodeHeader(oneLine(subject))).append("\r\n");
        m.append("MIME-Version: 1.0\r\n");
        byte[] file = null;
        if (!attachment.isEmpty()) {
            try {
                file = Files.readAllBytes(new File(attachment).toPath());
            } catch (IOException e) {
                m.append("X-Missing-Attachment: ").append(oneLine(attachment)).append("\r\n");
            }
        }
        if (file == null) {
            m.append("Content-Type: text/plain; charset=UTF-8\r\n");
            m.append("Content-Transfer-Encoding: 8bit\r\n\r\n").append(body).append("\r\n");
        } else {
            String boundary = "=_pemmy_" + Long.toHexString(System.nanoTime());
            String name = new File(attachment).getName().replaceAll("[\"\\\\\\r\\n]", "_");
            m.append("Content-Type: multipart/mixed; boundary=\"").append(boundary).append("\"\r\n\r\n");
            m.append("--").append(boundary).append("\r\n");
            m.append("Content-Type: text/plain; charset=UTF-8\r\n");
            m.append("Content-Transfer-Encoding: 8bit\r\n\r\n").append(body).append("\r\n");
            m.append("--").append(boundary).append("\r\n");
            m.append("Content-Type: ").append(mimeType(name)).append("; name=\"").append(name).append("\"\r\n");
            m.append("Content-Disposition: attachment; filename=\"").append(name).append("\"\r\n");
            m.append("Content-Transfer-Encoding: base64\r\n\r\n");
            m.append(Base64.getMimeEncoder().encodeToString(file)).append("\r\n");
            m.append("--").append(boundary).append("--\r\n");
        }
        writeText(outboxFile("mail", ".eml"), m.toString());
    }

    // appId|image|text: the picture is copied, the text written beside it.
    private static void writeShare(String arg) {
        String appId = field(arg, 0);
        String image = field(arg, 1);
        String text = field(arg, 2);
        File source = new File(image);
        String ext = "";
        int dot = source.getName().lastIndexOf('.');
        if (dot >= 0) ext = source.getName().substring(dot).replaceAll("[^.A-Za-z0-9]", "");
        File target = outboxFile("share", ext);
        if (source.isFile()) {
            try {
                Files.copy(source.toPath(), target.toPath(), StandardCopyOption.REPLACE_EXISTING);
            } catch (IOException e) {
                System.err.println("XKUtils: cannot share " + image + ": " + e);
            }
        }
        String name = target.getName();
        String base = name.substring(0, name.length() - ext.length());
        File note = new File(target.getParentFile(), base + (ext.equalsIgnoreCase(".txt") ? ".note.txt" : ".txt"));
        writeText(note, "app: " + appId + "\nimage: " + image + "\ntext: " + text + "\n");
    }

    // folder|extension: the names of the files there ending with extension, each followed by "|".
    private static String listFolder(String arg) {
        int bar = arg.lastIndexOf('|');
        String dir = bar >= 0 ? arg.substring(0, bar) : arg;
        String ext = bar >= 0 ? arg.substring(bar + 1) : "";
        File[] files = new File(dir).listFiles(f -> f.isFile() && !f.getName().startsWith("."));
        if (files == null) return "";
        Arrays.sort(files);
        StringBuilder out = new StringBuilder();
        for (File f : files)
            if (f.getName().endsWith(ext)) out.append(f.getName()).append('|');
        return out.toString();
    }

    // ------------------------------------------------------------------------------------------
    // Helpers

    private static String field(String arg, int index) {
        String[] parts = arg.split("\\|", -1);
        return index < parts.length ? parts[index] : "";
    }

    // Header values never carry a line break: it would let a field add headers of its own.
    private static String oneLine(String s) { return s.replace('\r', ' ').replace('\n', ' '); }

    private static String encodeHeader(String s) {
        for (int i = 0; i < s.length(); ++i)
            if (s.charAt(i) > 126) {
                return "=?UTF-8?B?" + Base64.getEncoder().encodeToString(s.getBytes(StandardCharsets.UTF_8)) + "?=";
            }
        return s;
    }

    private static boolean isPicture(String name) {
        String n = name.toLowerCase();
        return n.endsWith(".png") || n.endsWith(".jpg") || n.endsWith(".jpeg");
    }

    private static String mimeType(String name) {
        String n = name.toLowerCase();
        if (n.endsWith(".png")) return "image/png";
        if (n.endsWith(".jpg") || n.endsWith(".jpeg")) return "image/jpeg";
        return "application/octet-stream";
    }

    private static long uptimeSeconds() {
        try {
            String text = new String(Files.readAllBytes(new File("/proc/uptime").toPath()), StandardCharsets.US_ASCII);
            return (long) Double.parseDouble(text.trim().split("\\s+")[0]);
        } catch (IOException | RuntimeException e) {
            return java.lang.management.ManagementFactory.getRuntimeMXBean().getUptime() / 1000;
        }
    }
}
