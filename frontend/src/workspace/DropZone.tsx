import { useEffect, useRef, useState, type DragEvent, type ReactNode } from 'react';
import { cn } from '../lib/cn';
import { isDesktop } from '../platform/hostChannel';
import { readDocumentFile } from '../platform/documentFiles';
import { onNativeDragDrop, type NativeDragEvent } from '../platform/dragDrop';
import { pasteText } from '../stores/documentSession';
import { useFilePicker, type FileCallback } from './useFilePicker';

interface DropZoneProps {
  children: ReactNode;
  onFile?: FileCallback;
  onText?: (text: string) => void;
}

/**
 * The drop area around the intake controls. Files dropped on the desktop
 * window arrive as paths from the window itself; files and text dropped in
 * a browser arrive as the page's own drop events.
 */
export function DropZone({ children, onFile, onText }: DropZoneProps) {
  const [highlighted, setHighlighted] = useState(false);
  const { handleFile } = useFilePicker(onFile);
  // The native subscription lives as long as the zone; it reaches the newest callbacks through this.
  const latestHandleFile = useRef(handleFile);
  useEffect(() => {
    latestHandleFile.current = handleFile;
  }, [handleFile]);

  useEffect(() => {
    if (!isDesktop()) return;
    let unsubscribe: (() => void) | null = null;
    let active = true;
    const onNativeEvent = (event: NativeDragEvent) => {
      if (event.kind === 'enter' || event.kind === 'over') {
        setHighlighted(true);
        return;
      }
      setHighlighted(false);
      if (event.kind !== 'drop' || event.paths.length === 0) return;
      // Only the first dropped file is taken; the host admits only that one for reading.
      readDocumentFile(event.paths[0]).then(
        (file) => latestHandleFile.current(file),
        () => undefined,
      );
    };
    onNativeDragDrop(onNativeEvent).then(
      (end) => {
        if (active) unsubscribe = end;
        else end();
      },
      (error) => console.error('[DropZone] Failed to register Velta drag-drop listener:', error),
    );
    return () => {
      active = false;
      unsubscribe?.();
    };
  }, []);

  const onDragOver = (event: DragEvent) => {
    event.preventDefault();
    setHighlighted(true);
  };
  const onDragLeave = (event: DragEvent) => {
    event.preventDefault();
    setHighlighted(false);
  };
  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setHighlighted(false);
    const file = event.dataTransfer.files?.[0];
    if (file) {
      handleFile(file);
      return;
    }
    const text = event.dataTransfer.getData('text/plain');
    if (text === '') return;
    if (onText) onText(text);
    else void pasteText(text);
  };

  return (
    <div
      onDragOver={onDragOver}
      onDragLeave={onDragLeave}
      onDrop={onDrop}
      data-highlighted={highlighted || undefined}
      className={cn(
        'rounded-lg border-2 border-dashed p-4 transition-colors',
        highlighted ? 'border-primary bg-primary/5' : 'border-muted',
      )}
    >
      {children}
    </div>
  );
}
