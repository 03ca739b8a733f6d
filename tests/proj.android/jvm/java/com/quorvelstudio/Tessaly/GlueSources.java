// Reads the engine's Java glue from its sources (it needs the Android SDK, so it is not compiled
// here): the native methods each class declares, as the JNI symbols the JVM looks up, and the
// static methods each class defines, with their JNI signatures. The glue keeps to one declaration
// a line and the parameter types below, which is all this reading needs.
package com.quorvelstudio.Tessaly;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

public final class GlueSources {
    private static final Pattern PACKAGE = Pattern.compile("^package\\s+([\\w.]+);", Pattern.MULTILINE);
    private static final Pattern METHOD = Pattern.compile(
            "^\\s*public\\s+((?:static|native|final|synchronized)\\s+)+(\\w+)\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*[;{]",
            Pattern.MULTILINE);
    private static final Map<String, String> TYPES = Map.of("void", "V", "boolean", "Z", "int", "I", "float", "F",
            "long", "J", "double", "D", "String", "Ljava/lang/String;", "Object", "Ljava/lang/Object;");

    // One method of the glue: "com/quorvelstudio/Tessaly/TessalyNative", name, "(II)V", and whether
    // it is native / static.
    public record Method(String classPath, String name, String signature, boolean isNative, boolean isStatic) {
        // The JNI short name the JVM looks for in the library.
        public String jniSymbol() {
            return "Java_" + mangle(classPath) + "_" + mangle(name);
        }
    }

    private GlueSources() {}

    public static List<Method> read(Path root) throws IOException {
        List<Method> out = new ArrayList<>();
        try (Stream<Path> files = Files.walk(root)) {
            for (Path file : (Iterable<Path>) files.filter(p -> p.toString().endsWith(".java")).sorted()::iterator)
                out.addAll(readFile(file));
        }
        return out;
    }

    static List<Method> readFile(Path file) throws IOException {
        String text = Files.readString(file, StandardCharsets.UTF_8);
        Matcher pkg = PACKAGE.matcher(text);
        String className = file.getFileName().toString().replace(".java", "");
        String classPath = (pkg.find() ? pkg.group(1).replace('.', '/') + "/" : "") + className;
        List<Method> out = new ArrayList<>();
        Matcher m = METHOD.matcher(text);
        while (m.find()) {
            String modifiers = m.group(0).substring(0, m.group(0).indexOf(m.group(2) + " " + m.group(3)));
            StringBuilder signature = new StringBuilder("(");
            for (String parameter : m.group(4).split(",")) {
                String p = parameter.trim();
                if (p.isEmpty()) continue;
                signature.append(descriptor(p.split("\\s+")[p.split("\\s+").length - 2]));
            }
            signature.append(')').append(descriptor(m.group(2)));
            out.add(new Method(classPath, m.group(3), signature.toString(), modifiers.contains("native"),
                    modifiers.contains("static")));
        }
        return out;
    }

    // "?" for a type outside the list: such a method can be neither a native nor one the library calls.
    private static String descriptor(String type) {
        return TYPES.getOrDefault(type, "?");
    }

    // JNI's escaping of a class path or method name in a symbol.
    static String mangle(String name) {
        StringBuilder out = new StringBuilder();
        for (char c : name.toCharArray()) {
            if (c == '/') out.append('_');
            else if (c == '_') out.append("_1");
            else if (c == ';') out.append("_2");
            else if (c == '[') out.append("_3");
            else if (c < 128 && Character.isLetterOrDigit(c)) out.append(c);
            else out.append(String.format("_0%04x", (int) c));
        }
        return out.toString();
    }

    public static Map<String, Method> byKey(List<Method> methods) {
        Map<String, Method> out = new TreeMap<>();
        for (Method m : methods) out.put(m.classPath() + " " + m.name() + " " + m.signature(), m);
        return out;
    }
}
